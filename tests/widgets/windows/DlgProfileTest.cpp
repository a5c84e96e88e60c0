/*
 * Exercises the profile dialog CDlgProfile against a fresh profile folder and Profile.ini index
 * under the temporary application folder. SetUp writes a "Profile" skin of 470 by 306 with five
 * button looks and fills the key table from fixed codes. It also replaces the message box and the
 * file dialogs: message texts are collected, and each file dialog request is recorded and answered
 * with the answer field, where empty means cancelled. TearDown fails a case that leaves any
 * message unread, so cases that expect one clear the list. Files are compared byte for byte.
 */
#include "SkinnedDialogTesting.h"

#include "controls/BitmapBtnEx.h"
#include "controls/GDIBitmapBtn.h"
#include "model/KeyTable.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "support/FileBytes.h"
#include "windows/DlgProfile.h"
#include "windows/ProfileFileDialogs.h"
#include "windows/ProfileList.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

using namespace dialogs;

namespace {
// The standard Windows close message, posted to the dialog's window handle so the dialog closes as
// it would for the window system.
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t SelectRow = 0x609;
using Cell = CProfileList::Cell;

// Parses the file's current bytes, so each call sees what is on disk at that moment.
ProfileImage imageOf(const QString& path) {
    return ProfileImage::fromFileContent(fileBytes(path));
}

// An ASSERT inside a void helper returns only from this helper on failure; the calling case goes
// on.
void writeFile(const QString& path, const ProfileImage& image) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(image.toByteArray());
}

class DlgProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case starts with an empty profile folder and no index, even in one process.
        QDir(folder()).removeRecursively();
        QFile::remove(ini());
        QDir().mkpath(folder());
        writeSkin("Profile", QSize(470, 306), {"Normal", "Normal2", "Over", "Down", "Down2"});

        // There are 92 codes, 20 to 111, handed both to the key table defaults and to the profile
        // files.
        KeyTable::LayoutCodes codes{};
        for (int i = 0; i < 92; ++i)
            codes[std::size_t(i)] = std::uint8_t(20 + i);
        KeyTable::instance().buildDefaults(codes, KeySettingImage::instance());
        files.setTexts("Profile", "Profiles");
        files.setLayoutCodes(codes);

        // The previous presenter is restored in TearDown; until then each message text goes into
        // messages instead of a box.
        previousPresenter = MessageBox::setPresenter(
            [this](const QString&, const QString& text) { messages << text; });
        // The answer field is read when the dialog asks, so a case can change it between clicks.
        previousAnswer = ProfileFileDialogs::setAnswerForTesting(
            [this](const ProfileFileDialogs::Request& request) {
                requests.push_back(request);
                // The folder the dialog opens in exists by then.
                EXPECT_TRUE(QFileInfo(request.directory).isDir());
                return answer;
            });
    }
    void TearDown() override {
        MessageBox::setPresenter(previousPresenter);
        ProfileFileDialogs::setAnswerForTesting(previousAnswer);
        // A case must clear every message it expects before it ends, or this check reports the
        // leftovers.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    }

    QString folder() const { return app + "Profile"; }
    QString inFolder(const QString& name) const { return folder() + "/" + name + ".pro"; }
    QString ini() const { return app + "Profile.ini"; }
    // Reads key "Profile<index+1>" of section "Profiles", so row 0 is "Profile1"; the default
    // "none" tells an absent entry apart from any path.
    QString recorded(int index) const {
        return IniFile(ini()).readString("Profiles", QString("Profile%1").arg(index + 1), "none");
    }
    void record(int index, const QString& path) {
        IniFile(ini()).writeString("Profiles", QString("Profile%1").arg(index + 1), path);
    }

    // The dialog as the main window opens it, shown and in front.
    std::unique_ptr<CDlgProfile> open(int currentIndex) {
        auto dialog = std::make_unique<CDlgProfile>(currentIndex, files);
        showActive(*dialog);
        return dialog;
    }
    static CBitmapBtnEx* cell(const CDlgProfile& dialog, int row, Cell which) {
        return dialog.list(row)->cell(which);
    }
    // Opens a row's editor with a double click and types over its text; the editor stays
    // open.
    static void type(const CDlgProfile& dialog, int row, Cell which, const QString& text) {
        doubleClick(cell(dialog, row, which));
        // Posted events are delivered first, so the editor opened by the double click is shown
        // before it is checked.
        QCoreApplication::sendPostedEvents();
        QLineEdit* editor = which == Cell::NameCell ? dialog.list(row)->nameEditor()
                                                    : dialog.list(row)->docEditor();
        ASSERT_TRUE(editor && editor->isVisible());
        QTest::keyClicks(editor, text);
    }
    // Lists, in row order, the rows whose list reports itself selected; more than one entry means
    // the selection is not exclusive.
    static std::vector<int> selectedRows(const CDlgProfile& dialog) {
        std::vector<int> selected;
        for (int i = 0; i < CDlgProfile::RowCount; ++i)
            if (dialog.list(i)->isSelected())
                selected.push_back(i);
        return selected;
    }

    // Each field is built for every case; app is the temporary application folder, so the profile
    // folder and the index lie inside it.
    const QString app = TempWorld::current().appDir();
    ProfileFiles files;
    QStringList messages;
    MessageBox::Presenter previousPresenter;
    QString answer;
    std::vector<ProfileFileDialogs::Request> requests;
    ProfileFileDialogs::Answer previousAnswer;
};
}  // namespace

// Racing.pro lies outside the profile folder and is recorded for row 4. Its row shows the file
// name rather than the name stored inside, the last part of the program path, and the Normal2 look
// of a switched-on switch. Row 0 has no entry, so a default file named Profile 1 is written into
// the folder.
TEST_F(DlgProfileTest, OpensWithTheCurrentRowSelectedAndEveryProfileShown) {
    ProfileImage mine;
    mine.setName("not shown: the file's name is");
    mine.setDocName("for racing");
    mine.setProgramPath("/usr/games/supertuxkart");
    mine.setAutoSwitch(1);
    writeFile(app + "Racing.pro", mine);
    record(4, app + "Racing.pro");

    const auto dialog = open(3);
    EXPECT_EQ(dialog->windowTitle(), "Halda_CDlgProfile");
    EXPECT_EQ(Messages::findWindow("Halda_CDlgProfile"), dialog->handle());
    EXPECT_EQ(dialog->size(), QSize(470, 306));
    EXPECT_EQ(dialog->selectedIndex(), 3);
    EXPECT_EQ(selectedRows(*dialog), std::vector<int>{3});
    EXPECT_EQ(look(cell(*dialog, 3, Cell::NameCell)), skinColour("Down"));
    EXPECT_EQ(look(cell(*dialog, 2, Cell::NameCell)), skinColour("Normal"));
    EXPECT_EQ(dialog->list(3)->geometry(), QRect(16, 166, 439, 19));

    // A missing file becomes a default one at the default path.
    EXPECT_EQ(cell(*dialog, 0, Cell::NameCell)->GetText(), "Profile 1");
    EXPECT_TRUE(QFileInfo::exists(inFolder("Profile 1")));
    EXPECT_EQ(cell(*dialog, 4, Cell::NameCell)->GetText(), "Racing");
    EXPECT_EQ(cell(*dialog, 4, Cell::DocCell)->GetText(), "for racing");
    EXPECT_EQ(cell(*dialog, 4, Cell::ProgramCell)->GetText(), "supertuxkart");
    EXPECT_EQ(look(cell(*dialog, 4, Cell::SwitchCell)), skinColour("Normal2"));
    EXPECT_EQ(look(cell(*dialog, 0, Cell::SwitchCell)), skinColour("Normal"));
}

// Without the folder, no default file is made and no row gets a path. The answer hook checks that
// the request folder exists, so the import must create it. The answer is empty, so the request is
// cancelled and row 0 keeps no path.
TEST_F(DlgProfileTest, WithoutTheProfileFolderEveryRowStaysEmpty) {
    QDir(folder()).removeRecursively();
    const auto dialog = open(0);
    for (int i = 0; i < CDlgProfile::RowCount; ++i) {
        EXPECT_EQ(dialog->rows()[std::size_t(i)].path, "");
        EXPECT_EQ(cell(*dialog, i, Cell::NameCell)->GetText(), "");
    }
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(selectedRows(*dialog), std::vector<int>{0});

    // An import makes the folder to open the file dialog in; cancelled, it changes nothing.
    click(dialog->importButton());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, ProfileFileDialogs::ImportProfile);
    EXPECT_EQ(requests[0].directory, folder());
    EXPECT_EQ(dialog->rows()[0].path, "");
}

// OK ends with row 1, whose name editor is still open, as the selected row and takes the text left
// in that editor. Row 1 gets a Work file and index entry, while Profile 2.pro stays in place. The
// switch clicked on row 2 is written as autoSwitch 1 along with its description.
TEST_F(DlgProfileTest, OkTakesTheOpenEditorsTextAndWritesEveryRowsFile) {
    const auto dialog = open(0);
    type(*dialog, 2, Cell::DocCell, "quiet");
    QTest::keyClick(dialog->list(2)->docEditor(), Qt::Key_Return);
    click(cell(*dialog, 2, Cell::SwitchCell));
    EXPECT_EQ(look(cell(*dialog, 2, Cell::SwitchCell)), skinColour("Down2"));
    type(*dialog, 1, Cell::NameCell, "Work");  // left open

    click(dialog->okButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedIndex(), 1);
    ASSERT_NE(dialog->selectedRow(), nullptr);
    EXPECT_EQ(dialog->selectedRow()->name, "Work");
    EXPECT_EQ(dialog->selectedRow()->path, inFolder("Work"));

    EXPECT_EQ(imageOf(inFolder("Work")).name(), "Work");
    EXPECT_EQ(recorded(1), inFolder("Work"));
    // The file under the old name stays where it is.
    EXPECT_TRUE(QFileInfo::exists(inFolder("Profile 2")));
    EXPECT_EQ(imageOf(inFolder("Profile 3")).docName(), "quiet");
    EXPECT_EQ(imageOf(inFolder("Profile 3")).autoSwitch(), 1);
    for (int i = 0; i < CDlgProfile::RowCount; ++i) {
        const ProfileRow& row = dialog->rows()[std::size_t(i)];
        EXPECT_EQ(fileBytes(row.path), row.image.toByteArray()) << i;
        EXPECT_EQ(recorded(i), row.path);
    }
}

// Each way of closing runs the same edits in a fresh dialog. The bytes of Profile 2 are read after
// the dialog is built, since building it writes the default files. The rename changes only the row
// in memory: no Work file appears, and the index keeps each row's opening path.
TEST_F(DlgProfileTest, CancelWritesNoFileAndRecordsThePathsTheRowsOpenedWith) {
    enum Way { Cancel, Close, CloseRequest, Escape };
    for (const Way way : {Cancel, Close, CloseRequest, Escape}) {
        SCOPED_TRACE(way);
        CDlgProfile dialog(0, files);
        const QByteArray before = fileBytes(inFolder("Profile 2"));
        const int result = runModal(dialog, [&] {
            type(dialog, 1, Cell::NameCell, "Work");
            QTest::keyClick(dialog.list(1)->nameEditor(), Qt::Key_Return);
            type(dialog, 0, Cell::DocCell, "changed");
            if (way == Cancel)
                click(dialog.cancelButton());
            else if (way == Close)
                click(dialog.closeButton());
            else if (way == CloseRequest)
                Messages::postMessage(Messages::findWindow("Halda_CDlgProfile"), WM_CLOSE, 0, 0);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dialog.rows()[1].path, inFolder("Work"));
        EXPECT_FALSE(QFileInfo::exists(inFolder("Work")));
        // Profile 2 stays what it was, under the file it was found in.
        EXPECT_EQ(recorded(1), inFolder("Profile 2"));
        EXPECT_EQ(fileBytes(inFolder("Profile 2")), before);
        EXPECT_EQ(imageOf(inFolder("Profile 1")).docName(), "");
        for (int i = 0; i < CDlgProfile::RowCount; ++i)
            EXPECT_EQ(recorded(i), inFolder(QString("Profile %1").arg(i + 1)));
    }
}

// An import updates the index at once, so after Cancel row 2 is still recorded at Friend.pro. That
// file is unchanged and the later rename writes nothing. The three requests are the cancelled one,
// the unreadable file (which gives one message) and Friend.pro.
TEST_F(DlgProfileTest, AnImportFollowedByCancelKeepsTheImportedFile) {
    ProfileImage theirs;
    theirs.setDocName("shared by a friend");
    writeFile(app + "Friend.pro", theirs);
    const QByteArray imported = fileBytes(app + "Friend.pro");

    CDlgProfile dialog(2, files);
    const int result = runModal(dialog, [&] {
        // A cancelled file dialog and a file that cannot be read change nothing.
        for (const QString& none : {QString(), app + "missing.pro"}) {
            answer = none;
            click(dialog.importButton());
            EXPECT_EQ(dialog.rows()[2].path, inFolder("Profile 3"));
        }
        EXPECT_EQ(messages.size(), 1);  // the file that cannot be read
        messages.clear();
        answer = app + "Friend.pro";
        click(dialog.importButton());
        EXPECT_EQ(cell(dialog, 2, Cell::NameCell)->GetText(), "Friend");
        EXPECT_EQ(cell(dialog, 2, Cell::DocCell)->GetText(), "shared by a friend");
        // A rename afterwards is not written either.
        type(dialog, 2, Cell::NameCell, "Renamed");
        click(dialog.cancelButton());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].purpose, ProfileFileDialogs::ImportProfile);
    EXPECT_EQ(requests[2].directory, folder());
    EXPECT_EQ(recorded(2), app + "Friend.pro");
    EXPECT_EQ(fileBytes(app + "Friend.pro"), imported);
    EXPECT_FALSE(QFileInfo::exists(app + "Renamed.pro"));
}

// Export writes the row's image with the description typed but not yet confirmed, and leaves the
// row's path alone.
TEST_F(DlgProfileTest, ExportWritesTheSelectedRowAsItIsNow) {
    const auto dialog = open(5);
    type(*dialog, 5, Cell::DocCell, "to share");
    answer = app + "Out.pro";
    click(dialog->exportButton());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].purpose, ProfileFileDialogs::ExportProfile);
    EXPECT_EQ(imageOf(app + "Out.pro").docName(), "to share");
    EXPECT_EQ(fileBytes(app + "Out.pro"), dialog->rows()[5].image.toByteArray());
    // Export does not change which file the row is.
    EXPECT_EQ(dialog->rows()[5].path, inFolder("Profile 6"));
}

TEST_F(DlgProfileTest, ASelectionRequestFromARowSelectsItAndFromAnyOtherWindowTheFirst) {
    const auto dialog = open(3);
    // With lParam 0xdead, which is no row's handle, the request selects row 0; with row 5's handle
    // it selects row 5.
    Messages::postMessage(dialog->handle(), SelectRow, 1, 0xdead);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(selectedRows(*dialog), std::vector<int>{0});
    EXPECT_EQ(dialog->selectedIndex(), 0);

    Messages::postMessage(dialog->handle(), SelectRow, 0, dialog->list(5)->handle());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(selectedRows(*dialog), std::vector<int>{5});
    EXPECT_EQ(dialog->selectedIndex(), 5);
}

// A second click on a cell of the selected row keeps the row selected, and its other cells show
// the Down look.
TEST_F(DlgProfileTest, AClickOnACellSelectsItsRowAloneAndKeepsItSelected) {
    const auto dialog = open(0);
    for (int clicks = 0; clicks < 2; ++clicks) {
        click(cell(*dialog, 5, Cell::ProgramCell));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(selectedRows(*dialog), std::vector<int>{5});
        EXPECT_EQ(dialog->selectedIndex(), 5);
        EXPECT_EQ(look(cell(*dialog, 5, Cell::DocCell)), skinColour("Down"));
    }
}

// Clicking another row ends the open name edit and keeps its text. A press on the background at
// (200, 50) also ends the description edit, and moving the pointer by (30, 20) moves the dialog by
// the same amount. The release at the original local point therefore lands over the same spot of
// the moved dialog.
TEST_F(DlgProfileTest, SelectingAnotherRowOrPressingTheBackgroundTakesTheOpenEdit) {
    const auto dialog = open(0);
    type(*dialog, 1, Cell::NameCell, "Taken");
    click(cell(*dialog, 4, Cell::NameCell));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialog->rows()[1].name, "Taken");
    EXPECT_FALSE(dialog->list(1)->nameEditor()->isVisible());

    type(*dialog, 4, Cell::DocCell, "by background");
    const QPoint background(200, 50);
    const QPoint before = dialog->pos();
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, background);
    EXPECT_EQ(dialog->rows()[4].docName, "by background");
    // The background drags the dialog.
    QTest::mouseMove(dialog.get(), background + QPoint(30, 20));
    EXPECT_TRUE(waitUntil([&] { return dialog->pos() == before + QPoint(30, 20); }));
    // The pointer is over the same point of the moved dialog.
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, background);
    EXPECT_EQ(dialog->pos(), before + QPoint(30, 20));
}

// Each refused name gives one message and the row keeps its file: row 0's file name, the name row
// 1 just took, a path leading out of the folder, "..", and an empty name. After OK the folder
// holds only Mine plus the seven Profile files, and Profile 1.pro is unchanged.
TEST_F(DlgProfileTest, ANameOfAnotherRowOrOutsideTheFolderIsRefusedAndOverwritesNothing) {
    const auto dialog = open(0);
    type(*dialog, 1, Cell::NameCell, "Mine");
    QTest::keyClick(dialog->list(1)->nameEditor(), Qt::Key_Return);
    const QByteArray first = fileBytes(inFolder("Profile 1"));
    struct Case {
        int row;
        QString name;
    };
    const Case refused[] = {{2, "Profile 1"}, {2, "Mine"}, {3, "../Outside"}, {3, ".."}, {0, ""}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        doubleClick(cell(*dialog, c.row, Cell::NameCell));
        QCoreApplication::sendPostedEvents();
        dialog->list(c.row)->nameEditor()->setText(c.name);
        messages.clear();
        EXPECT_FALSE(dialog->list(c.row)->EndNameEdit());
        EXPECT_EQ(dialog->rows()[std::size_t(c.row)].path,
                  inFolder(QString("Profile %1").arg(c.row + 1)));
        EXPECT_EQ(messages.size(), 1);
    }
    messages.clear();
    click(dialog->okButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(fileBytes(inFolder("Profile 1")), first);
    EXPECT_EQ(imageOf(inFolder("Mine")).name(), "Mine");
    EXPECT_FALSE(QFileInfo::exists(app + "Outside.pro"));
    const QStringList written = QDir(folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written,
              (QStringList{"Mine.pro", "Profile 1.pro", "Profile 2.pro", "Profile 3.pro",
                           "Profile 4.pro", "Profile 5.pro", "Profile 6.pro", "Profile 7.pro"}));
}

// Index 7 matches no row, so nothing is selected, import and export open no file dialog, and OK
// accepts with no selected row.
TEST_F(DlgProfileTest, ACurrentIndexOutOfRangeSelectsNoRowAndImportsNothing) {
    const auto dialog = open(7);
    EXPECT_TRUE(selectedRows(*dialog).empty());
    EXPECT_EQ(dialog->selectedIndex(), -1);
    answer = app + "Out.pro";
    click(dialog->importButton());
    click(dialog->exportButton());
    EXPECT_TRUE(requests.empty());
    click(dialog->okButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedRow(), nullptr);
}

// Four imports are refused: another row's file, a symlink to it, a text file, and a profile with
// bytes appended. Each gives one message, and row 0 keeps its file. Row 0's own file and an unused
// profile are taken, and OK rewrites none of the refused files.
TEST_F(DlgProfileTest, AnImportOfAnotherRowsFileOrOfAnyFileButAProfileIsRefused) {
    writeRaw(app + "notes.txt", "my notes");
    ProfileImage theirs;
    theirs.setDocName("theirs");
    writeFile(app + "Friend.pro", theirs);
    writeRaw(app + "Friend long.pro", theirs.toByteArray() + "more");
    const auto dialog = open(0);
    ASSERT_EQ(::symlink(QFile::encodeName(inFolder("Profile 2")).constData(),
                        QFile::encodeName(app + "link.pro").constData()),
              0);

    const QString refused[] = {inFolder("Profile 2"), app + "link.pro", app + "notes.txt",
                               app + "Friend long.pro"};
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        answer = path;
        messages.clear();
        click(dialog->importButton());
        EXPECT_EQ(dialog->rows()[0].path, inFolder("Profile 1"));
        EXPECT_EQ(messages.size(), 1);
    }
    messages.clear();
    // The row's own file, and a profile no row uses, are taken.
    answer = inFolder("Profile 1");
    click(dialog->importButton());
    answer = app + "Friend.pro";
    click(dialog->importButton());
    EXPECT_EQ(dialog->rows()[0].path, app + "Friend.pro");

    const QByteArray second = fileBytes(inFolder("Profile 2"));
    click(dialog->okButton());
    EXPECT_EQ(fileBytes(app + "notes.txt"), "my notes");
    EXPECT_EQ(fileBytes(inFolder("Profile 2")), second);
    EXPECT_EQ(fileBytes(app + "Friend long.pro"), theirs.toByteArray() + "more");
}

// Notes.pro belongs to no row, so taking its name is refused with a message that names its path.
// The row can then be renamed to Work and back to its own Profile 2 without a refusal.
TEST_F(DlgProfileTest, ARenameOntoAFileOfNoRowIsRefusedAndARowMayTakeItsNameBack) {
    writeRaw(inFolder("Notes"), "someone's notes");
    const auto dialog = open(1);

    type(*dialog, 1, Cell::NameCell, "Notes");
    EXPECT_FALSE(dialog->list(1)->EndNameEdit());
    EXPECT_EQ(dialog->rows()[1].path, inFolder("Profile 2"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(inFolder("Notes")));
    messages.clear();

    type(*dialog, 1, Cell::NameCell, "Work");
    EXPECT_TRUE(dialog->list(1)->EndNameEdit());
    type(*dialog, 1, Cell::NameCell, "Profile 2");
    EXPECT_TRUE(dialog->list(1)->EndNameEdit());
    EXPECT_EQ(dialog->rows()[1].path, inFolder("Profile 2"));

    click(dialog->okButton());
    EXPECT_EQ(fileBytes(inFolder("Notes")), "someone's notes");
}

// The first dialog is opened and cancelled only so that the default files exist; Profile 3 is then
// made read-only. Both failed exports give one message naming the target. OK leaves the read-only
// file as it was and still writes row 3's edit into Profile 4.
TEST_F(DlgProfileTest, AReadOnlyFileIsSkippedOnOkAndAFailedExportIsReported) {
    {
        const auto first = open(0);
        click(first->cancelButton());
    }
    const QByteArray before = fileBytes(inFolder("Profile 3"));
    ::chmod(QFile::encodeName(inFolder("Profile 3")).constData(), 0444);
    const auto dialog = open(2);
    type(*dialog, 2, Cell::DocCell, "edited");
    type(*dialog, 3, Cell::DocCell, "edited too");

    // Onto the read-only file, and into a folder that does not let the file be made.
    for (const QString& target : {inFolder("Profile 3"), app + "missing/Out.pro"}) {
        SCOPED_TRACE(target.toStdString());
        answer = target;
        messages.clear();
        click(dialog->exportButton());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(target));
    }
    messages.clear();

    click(dialog->okButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(fileBytes(inFolder("Profile 3")), before);
    EXPECT_EQ(imageOf(inFolder("Profile 4")).docName(), "edited too");
}
