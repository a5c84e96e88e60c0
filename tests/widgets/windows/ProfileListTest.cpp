/*
 * Tests one CProfileList row, a widget of name, notes, program and switch cells over a ProfileRow
 * and its ProfileImage, placed on a RecordingWindow that logs what the row posts. Each test builds
 * a fresh window and row in SetUp and swaps the ProfileFileDialogs answer for a lambda that
 * records each request and returns the fixture's answer. Cell pictures are plain fills, one skin
 * colour per state, so look() on a cell shows which picture the row chose. Editors are opened by
 * double clicks and closed by EndNameEdit, EndDocEdit, keys or clicks elsewhere, and results are
 * checked in the row, its image bytes and the cell texts.
 */
#include "SkinnedDialogTesting.h"

#include "controls/BitmapBtnEx.h"
#include "platform/MessageBox.h"
#include "support/FileBytes.h"
#include "support/RecordingWindow.h"
#include "windows/ProfileFileDialogs.h"
#include "windows/ProfileList.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>

using namespace dialogs;

namespace {
// With this rect the row is 439 by 19; the switch cell sits at x 330 with width 109, so it ends
// flush with the row's right edge (330 + 109 = 439).
const QRect RowRect(16, 109, 439, 19);

// Builds a picture set in which every pixel of picture i has the colour of states[i], so the state
// a cell shows can be told by colour alone. PictureCount must not exceed the five names listed.
CProfileList::Pictures flatPictures() {
    CProfileList::Pictures pictures;
    const QStringList states = {"Normal", "Normal2", "Over", "Down", "Down2"};
    for (int i = 0; i < CProfileList::PictureCount; ++i) {
        // The size matches the 470 by 306 window from SetUp.
        pictures[std::size_t(i)] = QImage(470, 306, QImage::Format_RGB32);
        pictures[std::size_t(i)].fill(skinColour(states[i]));
    }
    return pictures;
}

// Reads count UTF-16 code units, low byte first, starting at a byte offset in the image; the bytes
// 0x57 0x00 give "W". This lets tests see raw field contents, NULs and leftover bytes included.
QString unitsAt(const ProfileImage& image, std::size_t offset, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(char16_t(image.bytes()[offset + 2 * std::size_t(i)] |
                               image.bytes()[offset + 2 * std::size_t(i) + 1] << 8));
    return text;
}

// One row on a window that records what the row posts to it, showing a profile file in the
// profile folder.
class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(470, 306);
        showActive(window);
        ProfileImage image;
        // The image's name is longer than any new name used later, so a rename written in place
        // leaves part of it visible. The row's shown name comes from the file's base name, not
        // from this field.
        image.setName("Older name field");
        image.setDocName("notes");
        image.setProgramPath("/usr/games/nethack");
        profile.fill("/home/u/Profile/Profile 2.pro", image);
        // The window is the row's Qt parent and so deletes it; the fixture keeps only a raw
        // pointer.
        list = new CProfileList("Pro1", flatPictures(), RowRect, profile, &window);
        list->show();
        // The previous answer is kept so TearDown can put it back. The lambda reads answer when
        // called, so a test sets answer before the double click that opens the picker; an empty
        // answer stands for a cancelled picker.
        previousAnswer = ProfileFileDialogs::setAnswerForTesting(
            [this](const ProfileFileDialogs::Request& request) {
                requests.push_back(request);
                return answer;
            });
    }
    void TearDown() override { ProfileFileDialogs::setAnswerForTesting(previousAnswer); }

    CBitmapBtnEx* cell(CProfileList::Cell which) const { return list->cell(which); }
    // Opens the name editor as the user does and types over its text.
    void typeName(const QString& text) {
        doubleClick(cell(CProfileList::NameCell));
        ASSERT_TRUE(list->nameEditor() && list->nameEditor()->isVisible());
        QTest::keyClicks(list->nameEditor(), text);
    }

    RecordingWindow window;
    ProfileRow profile;
    CProfileList* list = nullptr;
    QString answer;
    std::vector<ProfileFileDialogs::Request> requests;
    ProfileFileDialogs::Answer previousAnswer;
};
}  // namespace

TEST_F(ProfileListTest, ShowsTheFilesBaseNameItsNotesAndItsProgramsFileName) {
    EXPECT_EQ(cell(CProfileList::NameCell)->GetText(), "Profile 2");
    EXPECT_EQ(cell(CProfileList::DocCell)->GetText(), "notes");
    EXPECT_EQ(cell(CProfileList::ProgramCell)->GetText(), "nethack");
    EXPECT_EQ(cell(CProfileList::SwitchCell)->GetText(), "");
    EXPECT_EQ(list->size(), QSize(439, 19));
    EXPECT_EQ(cell(CProfileList::SwitchCell)->geometry(), QRect(330, 0, 109, 19));
}

TEST_F(ProfileListTest, SelectedShowsDownAndAnActiveSwitchShowsTheAlternativePictures) {
    struct Case {
        bool selected;
        std::int32_t autoSwitch;
        const char* cells;
        const char* switchCell;
    };
    const Case cases[] = {{false, 0, "Normal", "Normal"},
                          {true, 0, "Down", "Down"},
                          {false, 1, "Normal", "Normal2"},
                          {true, 1, "Down", "Down2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.autoSwitch);
        // The flag is changed in the image only; Select then repaints from it, which is why each
        // case calls Select after setting it.
        profile.image.setAutoSwitch(c.autoSwitch);
        list->Select(c.selected);
        EXPECT_EQ(list->isSelected(), c.selected);
        for (const auto which :
             {CProfileList::NameCell, CProfileList::DocCell, CProfileList::ProgramCell})
            EXPECT_EQ(look(cell(which)), skinColour(c.cells));
        // Only the switch cell uses the alternative pictures; the other three cells follow the
        // selection alone.
        EXPECT_EQ(look(cell(CProfileList::SwitchCell)), skinColour(c.switchCell));
    }
}

TEST_F(ProfileListTest, APressOnACellAsksTheWindowToSelectTheRow) {
    click(cell(CProfileList::DocCell));
    // Delivers the first posted message before the second press, so the two are logged in order.
    QCoreApplication::sendPostedEvents();
    // The row turns its state over; its window then selects it whatever it asked for.
    click(cell(CProfileList::ProgramCell));
    QCoreApplication::sendPostedEvents();
    const std::int64_t self = list->handle();
    const std::vector<RecordingWindow::Message> expected = {{0x609, 1, self, false},
                                                            {0x609, 0, self, false}};
    EXPECT_EQ(window.messages(0x609), expected);
}

TEST_F(ProfileListTest, TheSwitchCellTogglesTheFlagInTheRowAndTheImage) {
    list->Select(true);
    click(cell(CProfileList::SwitchCell));
    EXPECT_EQ(profile.autoSwitch, 1);
    EXPECT_EQ(profile.image.autoSwitch(), 1);
    // A press alone does not repaint the switch cell; the Select that follows picks up the new
    // flag.
    list->Select(true);  // as the window answers the press
    EXPECT_EQ(look(cell(CProfileList::SwitchCell)), skinColour("Down2"));
    click(cell(CProfileList::SwitchCell));
    list->Select(true);
    EXPECT_EQ(profile.autoSwitch, 0);
    EXPECT_EQ(profile.image.autoSwitch(), 0);
    EXPECT_EQ(look(cell(CProfileList::SwitchCell)), skinColour("Down"));
}

TEST_F(ProfileListTest, ADoubleClickOnTheSwitchCellOnlySelectsTheRow) {
    doubleClick(cell(CProfileList::SwitchCell));
    EXPECT_TRUE(list->isSelected());
    EXPECT_EQ(list->nameEditor(), nullptr);
    EXPECT_EQ(list->docEditor(), nullptr);
    EXPECT_TRUE(requests.empty());
    // Its first click was a click, which toggled the switch once.
    EXPECT_EQ(profile.autoSwitch, 1);
}

TEST_F(ProfileListTest, RenamingChangesTheNameTheImagesNameAndTheFileNameOnly) {
    // After the rename, the folder and extension of the path stay and only the base name changes,
    // to "Work".
    typeName("Work");
    EXPECT_TRUE(list->EndNameEdit());
    EXPECT_EQ(cell(CProfileList::NameCell)->GetText(), "Work");
    EXPECT_TRUE(cell(CProfileList::NameCell)->isVisible());
    EXPECT_FALSE(list->nameEditor()->isVisible());
    EXPECT_EQ(profile.name, "Work");
    EXPECT_EQ(profile.path, "/home/u/Profile/Work.pro");
    EXPECT_EQ(profile.image.name(), "Work");
    // The field is written in place: after the new name and its NUL the old bytes stay.
    EXPECT_EQ(unitsAt(profile.image, 0, 8), QString("Work") + QChar(0) + " na");
    EXPECT_EQ(profile.docName, "notes");
    EXPECT_EQ(profile.image.docName(), "notes");
}

TEST_F(ProfileListTest, TheSameTextAgainChangesNothing) {
    const ProfileImage before = profile.image;
    typeName("Profile 2");
    // Text equal to the current one counts as no change, so both ends return false and the image
    // stays byte for byte the same.
    EXPECT_FALSE(list->EndNameEdit());
    doubleClick(cell(CProfileList::DocCell));
    EXPECT_FALSE(list->EndDocEdit());
    EXPECT_EQ(profile.path, "/home/u/Profile/Profile 2.pro");
    EXPECT_TRUE(profile.image == before);
    // Nothing is open any more.
    EXPECT_FALSE(list->EndNameEdit());
}

TEST_F(ProfileListTest, NoMoreThanFifteenCharactersCanBeTyped) {
    // Twenty characters are typed and only the first fifteen are kept, so the editor's limit is
    // fifteen.
    typeName("abcdefghijklmnopqrst");
    EXPECT_EQ(list->nameEditor()->text(), "abcdefghijklmno");
    EXPECT_TRUE(list->EndNameEdit());
    EXPECT_EQ(profile.name, "abcdefghijklmno");

    // A longer name the file already has stays whole while the editor is open and closed.
    profile.fill("/p/A name of twenty-two.pro", profile.image);
    list->showRow();
    doubleClick(cell(CProfileList::NameCell));
    QTest::keyClick(list->nameEditor(), Qt::Key_End);
    QTest::keyClicks(list->nameEditor(), "xyz");
    // The existing name has twenty characters, more than the limit, so the editor refuses the
    // typed "xyz" while keeping the whole name; with the text unchanged, ending the edit reports
    // no change.
    EXPECT_EQ(list->nameEditor()->text(), "A name of twenty-two");
    EXPECT_FALSE(list->EndNameEdit());
    EXPECT_EQ(profile.path, "/p/A name of twenty-two.pro");
}

TEST_F(ProfileListTest, ANameThatCannotBeItsOwnFileNameIsRefusedAndTheUserToldWhy) {
    QStringList messages;
    const MessageBox::Presenter previous =
        MessageBox::setPresenter([&](const QString&, const QString& text) { messages << text; });
    QStringList checked;
    list->setNameCheck([&](const QString& name, const QString& newPath) {
        checked << newPath;
        // A non-empty return refuses the name and becomes the message shown; the match is exact,
        // so "profile 1" in the allowed list passes.
        return name == "Profile 1" ? QString("taken") : QString();
    });
    const QString refused[] = {
        "", ".", "..", "../up", "a/b", "/", QString("a") + QChar(0) + "b", "Profile 1"};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        const ProfileImage before = profile.image;
        messages.clear();
        doubleClick(cell(CProfileList::NameCell));
        list->nameEditor()->setText(name);
        EXPECT_FALSE(list->EndNameEdit());
        EXPECT_EQ(profile.name, "Profile 2");
        EXPECT_EQ(profile.path, "/home/u/Profile/Profile 2.pro");
        EXPECT_EQ(cell(CProfileList::NameCell)->GetText(), "Profile 2");
        EXPECT_TRUE(profile.image == before);
        // One line, said once the editor is gone.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_FALSE(messages[0].isEmpty());
        EXPECT_FALSE(messages[0].contains('\n'));
        EXPECT_FALSE(list->nameEditor()->isVisible());
    }
    // Messages is cleared each pass, so this checks the last case: the check's own text is what
    // the user sees.
    EXPECT_EQ(messages, QStringList{"taken"});
    // The dialog is asked about the file the new name would give.
    EXPECT_EQ(checked, QStringList{"/home/u/Profile/Profile 1.pro"});
    MessageBox::setPresenter(previous);
    // Every other character is a file name's.
    const QString allowed[] = {"a\\b", " spaced ", "Ünïcödé",   "a.b",
                               "...",  "-x",       "profile 1", "*?<>|:\""};
    for (const QString& name : allowed) {
        SCOPED_TRACE(name.toStdString());
        doubleClick(cell(CProfileList::NameCell));
        list->nameEditor()->setText(name);
        EXPECT_TRUE(list->EndNameEdit());
        // Each rename starts from the path the previous one left, and every accepted name goes
        // into the path unchanged.
        EXPECT_EQ(profile.path, "/home/u/Profile/" + name + ".pro");
    }
}

TEST_F(ProfileListTest, ARowWithoutAFileKeepsItsEmptyName) {
    QStringList messages;
    const MessageBox::Presenter previous =
        MessageBox::setPresenter([&](const QString&, const QString& text) { messages << text; });
    // A default row has no path, so there is no file to rename; the edit is refused with one
    // message and the name stays empty.
    profile = ProfileRow();
    list->showRow();
    typeName("Named");
    EXPECT_FALSE(list->EndNameEdit());
    EXPECT_EQ(profile.path, "");
    EXPECT_EQ(profile.name, "");
    EXPECT_EQ(messages.size(), 1);
    MessageBox::setPresenter(previous);
}

TEST_F(ProfileListTest, TheProgramPickerListsFoldersAndExecutableFiles) {
    const QString folder = TempWorld::current().root() + "/programs";
    QDir().mkpath(folder + "/games");
    writeRaw(folder + "/notes.txt", "not a program");
    writeRaw(folder + "/racer", "#!/bin/sh\n");
    // Only racer is made executable; notes.txt keeps its default permissions and must not be
    // listed.
    QFile(folder + "/racer")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QFileDialog picker(nullptr, QString(), folder);
    ProfileFileDialogs::prepare(picker, ProfileFileDialogs::PickProgram);
    picker.show();
    auto* view = picker.findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    // Reads the names the view shows under its root and sorts them, since the model's row order is
    // not fixed.
    const auto listed = [&] {
        QStringList names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    // The file system model fills in the background, so the listing is polled for up to ten
    // seconds, and a failure prints what was listed.
    EXPECT_TRUE(waitUntil(
        [&] {
            return listed() == QStringList{"games", "racer"};
        },
        10000))
        << listed().join(", ").toStdString();
}

TEST_F(ProfileListTest, TheNotesEditorChangesTheNotesAndLeavesThePath) {
    doubleClick(cell(CProfileList::DocCell));
    ASSERT_TRUE(list->docEditor() && list->docEditor()->hasFocus());
    // The old text is selected on opening, so typing replaces it rather than adding to it.
    EXPECT_EQ(list->docEditor()->selectedText(), "notes");
    QTest::keyClicks(list->docEditor(), "For racing games, long");
    // Of the twenty-two characters typed, fifteen are kept, the same limit as for names.
    EXPECT_EQ(list->docEditor()->text(), "For racing game");
    // Enter takes the text, as a click elsewhere would.
    QTest::keyClick(list->docEditor(), Qt::Key_Return);
    EXPECT_FALSE(list->docEditor()->isVisible());
    EXPECT_EQ(profile.docName, "For racing game");
    EXPECT_EQ(profile.image.docName(), "For racing game");
    EXPECT_EQ(cell(CProfileList::DocCell)->GetText(), "For racing game");
    EXPECT_EQ(profile.path, "/home/u/Profile/Profile 2.pro");

    // Escape closes the editor and keeps what the row had.
    doubleClick(cell(CProfileList::DocCell));
    QTest::keyClicks(list->docEditor(), "other");
    QTest::keyClick(list->docEditor(), Qt::Key_Escape);
    EXPECT_FALSE(list->docEditor()->isVisible());
    // Escape has already closed the editor, so there is nothing left to end.
    EXPECT_FALSE(list->EndDocEdit());
    EXPECT_EQ(profile.docName, "For racing game");
}

TEST_F(ProfileListTest, AClickOnAnotherCellTakesTheOpenEditorsText) {
    typeName("Clicked");
    click(cell(CProfileList::ProgramCell));
    // The open name editor's text is taken before the other cell handles the press.
    EXPECT_EQ(profile.name, "Clicked");
    EXPECT_FALSE(list->nameEditor()->isVisible());
}

TEST_F(ProfileListTest, APickedProgramIsStoredWholeAndShownByItsFileName) {
    answer = "/opt/games/bin/quake.x86_64";
    doubleClick(cell(CProfileList::ProgramCell));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, ProfileFileDialogs::PickProgram);
    EXPECT_TRUE(list->isSelected());
    EXPECT_EQ(cell(CProfileList::ProgramCell)->GetText(), "quake.x86_64");
    EXPECT_EQ(profile.programFile, "quake.x86_64");
    EXPECT_EQ(profile.programPath, answer);
    // The image holds the whole path as UTF-16 from byte offset 520, ending in a NUL.
    EXPECT_EQ(unitsAt(profile.image, 520, int(answer.size()) + 1), answer + QChar(0));

    // A cancelled picker changes nothing.
    answer.clear();
    doubleClick(cell(CProfileList::ProgramCell));
    // The picker is still asked a second time; its empty answer leaves the path and the cell as
    // they were.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(profile.programPath, "/opt/games/bin/quake.x86_64");
    EXPECT_EQ(cell(CProfileList::ProgramCell)->GetText(), "quake.x86_64");
}
