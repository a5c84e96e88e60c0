/*
 * Drives CDlgSingleComb through CapturingPageFixture. Each test stores a starting state, opens the
 * page on EditedKey's assignment, clicks its buttons by object name and feeds key reports through
 * postKey. It then checks what ApplyAssignment or RestoreDefault leaves in the key assignment, in
 * the registry's CombSetting image and in CombTable. Single-key capture is expected to keep the
 * last key pressed. Combination capture fills the selected CombTable record with up to four
 * distinct keys, and the combinationList rows must match CombTable's names through New, Delete and
 * renaming.
 */
#include "windows/DlgSingleComb.h"

#include "controls/GDIBitmapBtn.h"
#include "controls/ListBoxEx.h"
#include "widgets/windows/KeyPageFixture.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// These are the key codes the page names Left Ctrl, Left Shift and Left Alt, as the combination
// text checked below shows. Each fits in one uint8_t slot of a tagCombKey record's keys.
constexpr std::uint64_t LeftCtrl = 162, LeftShift = 160, LeftAlt = 164;

// The list is looked up by object name on every call, so it always belongs to the page_ made by
// the latest open(). The page must have such a child, because the pointer is dereferenced without
// a check.
class SingleCombPage : public CapturingPageFixture<CDlgSingleComb> {
protected:
    CListBoxEx& list() { return *page_->findChild<CListBoxEx*>(QStringLiteral("combinationList")); }
    // Collects every row's text in order, so the list can be compared with a literal or with
    // CombTable::names().
    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < list().count(); ++row)
            texts << list().rowText(row);
        return texts;
    }
    // Narrows the fixture's two-argument selectRow to this page's list.
    void selectRow(int row) { CapturingPageFixture::selectRow(list(), row); }
};

// A and B are each pressed and released. The shown text is already A before A's release, and after
// B's release the captured key is still B, so a release does not clear it. Apply must end the
// capture, relabel the button Record, store a single-key B and post exactly one KeyChanged for
// EditedKey.
TEST_F(SingleCombPage, SingleCaptureStoresTheLastKeyPressed) {
    open();
    EXPECT_FALSE(page_->inCombinationMode());
    click("singleCapture");
    EXPECT_TRUE(page_->isCapturing());
    EXPECT_TRUE(button("singleCapture").GetChecked());
    EXPECT_EQ(button("singleCapture").GetText(), "Stop");

    postKey(page(), 'A', false);
    EXPECT_EQ(page_->singleText(), "A");
    postKey(page(), 'A', true);
    postKey(page(), 'B', false);
    postKey(page(), 'B', true);
    EXPECT_EQ(page_->capturedKey(), 'B');
    EXPECT_EQ(page_->singleText(), "B");

    page_->ApplyAssignment();
    EXPECT_FALSE(page_->isCapturing());
    EXPECT_EQ(button("singleCapture").GetText(), "Record");
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignSingleKey, 'B'}));
    EXPECT_EQ(keysPosted(MainWindowReference::KeyChanged), std::vector<std::int64_t>{EditedKey});
    // The single-key mode leaves the combination table alone.
    EXPECT_TRUE(registryValue(QStringLiteral("CombSetting"), CombTable::ImageSize).empty());
}

// Each case starts from a stored single key Q, then captures nothing usable: no key at all, the
// edited key itself, or only a release. In all three cases Apply must store AssignDefault with
// value 0 rather than keep Q.
TEST_F(SingleCombPage, SingleKeyOkWithoutAnotherKeyGivesTheDefault) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint64_t, bool>> keys;  // key, released
    };
    const Case cases[] = {
        {"nothing captured", {}},
        {"the key itself", {{EditedKey, false}, {EditedKey, true}}},
        {"a key only released", {{'Z', true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assign(EditedKey, AssignSingleKey, 'Q');  // shown, then given up by the capture
        open();
        // Before any capture, the page shows the stored key Q.
        EXPECT_EQ(page_->capturedKey(), 'Q');
        click("singleCapture");
        for (const auto& [key, released] : c.keys)
            postKey(page(), key, released);
        page_->ApplyAssignment();
        EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
    }
}

// The library file is deleted before open(), and the ASSERT confirms the hook did not load. Both
// capture buttons then refuse to stay checked, and a later key report leaves capturedKey at 0.
TEST_F(SingleCombPage, NoCaptureStartsWithoutTheLibrary) {
    QFile::remove(TempWorld::current().appDir() + QLatin1String(KeyCaptureLibrary::FileName));
    storeCombinations(1);
    assign(EditedKey, AssignCombination, 0);
    open();
    ASSERT_FALSE(hook_->isLoaded());
    click("combinationCapture");
    EXPECT_FALSE(button("combinationCapture").GetChecked());
    click("singleMode");
    click("singleCapture");
    EXPECT_FALSE(button("singleCapture").GetChecked());
    postKey(page(), 'A', false);
    EXPECT_EQ(page_->capturedKey(), 0);
}

// Record 1 is selected from the stored index and shown as its key B in quotes. Six presses follow,
// with Left Ctrl reported twice. The repeat is dropped and only the first four distinct keys are
// kept, so Y is lost. Read back from the registry image, record 1 must hold 162, 160, 164 and 'X'
// and keep its name C1.
TEST_F(SingleCombPage, CombinationCaptureKeepsFourKeysOnceEach) {
    storeCombinations(2);
    assign(EditedKey, AssignCombination, 1);
    open();
    ASSERT_TRUE(page_->inCombinationMode());
    EXPECT_EQ(list().selectedRow(), 1);
    EXPECT_EQ(page_->combText(),
              "\u201C"
              "B"
              "\u201D");

    click("combinationCapture");
    EXPECT_TRUE(button("combinationCapture").GetChecked());
    // Starting the capture clears the shown text before any key arrives.
    EXPECT_EQ(page_->combText(), "");
    postKey(page(), LeftCtrl, false);
    postKey(page(), LeftCtrl, false);  // the same report again: a held key
    for (const std::uint64_t key : {LeftShift, LeftAlt, std::uint64_t('X'), std::uint64_t('Y')})
        postKey(page(), key, false);
    EXPECT_EQ(page_->combText(),
              "\u201CLeft Ctrl\u201D + \u201CLeft Shift\u201D + "
              "\u201CLeft Alt\u201D + \u201CX\u201D");
    for (const std::uint64_t key : {std::uint64_t('X'), LeftAlt, LeftShift, LeftCtrl})
        postKey(page(), key, true);

    page_->ApplyAssignment();
    EXPECT_FALSE(button("combinationCapture").GetChecked());
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignCombination, 1}));
    // The stored value must be exactly CombTable::ImageSize bytes so it can be copied whole into
    // an Image and loaded again.
    const std::vector<std::uint8_t> stored =
        registryValue(QStringLiteral("CombSetting"), CombTable::ImageSize);
    ASSERT_EQ(stored.size(), std::size_t(CombTable::ImageSize));
    CombTable::Image image;
    std::copy(stored.begin(), stored.end(), image.begin());
    CombTable reread;
    reread.LoadFromImage(image);
    ASSERT_EQ(reread.size(), 2);
    const tagCombKey record = *reread.RecordAt(1);
    EXPECT_EQ(record.keys, (std::array<std::uint8_t, 4>{162, 160, 164, 'X'}));
    EXPECT_EQ(record.name, "C1");
    EXPECT_EQ(keysPosted(MainWindowReference::KeyChanged), std::vector<std::int64_t>{EditedKey});
}

// A is the last report handled before the capture is stopped. After the restart, an identical A
// report is dropped, so record 0 gets B in its first slot and zeros in the others.
TEST_F(SingleCombPage, ARepeatedReportIsIgnoredAlsoAcrossCaptures) {
    storeCombinations(1);
    assign(EditedKey, AssignCombination, 0);
    open();
    click("combinationCapture");
    postKey(page(), 'A', false);
    click("combinationCapture");  // stopped while A is down
    click("combinationCapture");
    postKey(page(), 'A', false);  // the same report as the last one handled
    postKey(page(), 'B', false);
    EXPECT_EQ(CombTable::instance().RecordAt(0)->keys, (std::array<std::uint8_t, 4>{'B', 0, 0, 0}));
}

// A key typed just before the click that moves the selection arrives after the move: it is
// still the captured combination's.
TEST_F(SingleCombPage, AKeyOnItsWayWhenTheSelectionMovesGoesIntoTheCapturedCombination) {
    storeCombinations(2);
    assign(EditedKey, AssignCombination, 0);
    open();
    page_->show();
    click("combinationCapture");
    // The key report is posted, not sent. It waits in the queue while the click moves the
    // selection to row 1, and deliverPosts hands it over only after the move.
    Messages::postMessage(page(), KeyCaptureLibrary::KeyMessage, 'X', 0);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      list().visualItemRect(list().item(1)).center());
    deliverPosts();
    // The move ends the capture, yet X lands in record 0, the record that was being captured, and
    // record 1 keeps its B.
    EXPECT_FALSE(page_->isCapturing());
    EXPECT_EQ(CombTable::instance().RecordAt(0)->keys, (std::array<std::uint8_t, 4>{'X', 0, 0, 0}));
    EXPECT_EQ(CombTable::instance().RecordAt(1)->keys, (std::array<std::uint8_t, 4>{'B', 0, 0, 0}));
}

// In both modes, double-clicking row 1 opens its edit field. Clearing the field and pressing
// Return must rename the row Combination, and CombTable must store that same name.
TEST_F(SingleCombPage, RenamingToNothingGivesTheCombinationText) {
    storeCombinations(2);
    assign(EditedKey, AssignCombination, 0);
    for (const bool combinationMode : {true, false}) {
        SCOPED_TRACE(combinationMode ? "combination mode" : "single-key mode");
        open();
        if (!combinationMode)
            click("singleMode");
        page_->show();
        const QRect row = list().visualItemRect(list().item(1));
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_NE(list().editField(), nullptr);
        list().editField()->clear();
        QTest::keyClick(list().editField(), Qt::Key_Return);
        deliverPosts();
        EXPECT_EQ(list().rowText(1), "Combination");
        // The name the table stores is the one the list shows.
        EXPECT_EQ(CombTable::instance().RecordAt(1)->name, "Combination");
        // The page is hidden so the next loop pass opens and shows it from the same state.
        page_->hide();
    }
}

// Starting from C0 and C1, two News append Combo 1 and Combo 2 and select the newest, row 3.
TEST_F(SingleCombPage, NewAndDeleteKeepListAndTableInStep) {
    storeCombinations(2);
    assign(EditedKey, AssignCombination, 1);
    open();
    click("newButton");
    click("newButton");
    EXPECT_EQ(rows(), (QStringList{"C0", "C1", "Combo 1", "Combo 2"}));
    EXPECT_EQ(list().selectedRow(), 3);
    EXPECT_EQ(CombTable::instance().names(), rows());

    // Deleting the last selects the new last; deleting the only one leaves nothing.
    click("deleteButton");
    EXPECT_EQ(list().selectedRow(), 2);
    // Row 2 is selected after the first delete. Selecting row 0 and deleting it leaves C1 at row
    // 0, selected and shown as its key B.
    selectRow(0);
    click("deleteButton");
    EXPECT_EQ(rows(), (QStringList{"C1", "Combo 1"}));
    EXPECT_EQ(list().selectedRow(), 0);
    EXPECT_EQ(page_->combText(),
              "\u201C"
              "B"
              "\u201D");
    // Two more deletes empty the list. The result is no selection, no shown text and an empty
    // CombTable.
    click("deleteButton");
    click("deleteButton");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(list().selectedRow(), -1);
    EXPECT_EQ(page_->combText(), "");
    EXPECT_EQ(CombTable::instance().size(), 0);

    // Shown again, the page has the stored table back.
    page_->ShowAssignment();
    EXPECT_EQ(rows(), (QStringList{"C0", "C1"}));
}

// Index 2 is past the two stored records. The page still opens in combination mode but with no row
// selected, and applying without a selection stores AssignDefault with 0.
TEST_F(SingleCombPage, AStoredIndexPastTheListOpensWithoutSelection) {
    storeCombinations(2);
    assign(EditedKey, AssignCombination, 2);
    open();
    EXPECT_TRUE(page_->inCombinationMode());
    EXPECT_EQ(list().selectedRow(), -1);
    EXPECT_EQ(page_->combText(), "");
    page_->ApplyAssignment();
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
}

// Space, Return and Escape each leave row 1 selected and the page visible. Down still moves the
// selection to row 2, so only those three keys are held back from the list.
TEST_F(SingleCombPage, EnterEscapeAndSpaceNeverReachTheList) {
    storeCombinations(3);
    assign(EditedKey, AssignCombination, 1);
    open();
    page_->show();
    list().setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(&list(), key);
        EXPECT_EQ(list().selectedRow(), 1);
        EXPECT_TRUE(page_->isVisible());
    }
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(list().selectedRow(), 2);
}

// A left click on the page at (5, 180) must stop the running single capture and uncheck its
// button.
TEST_F(SingleCombPage, APressOnThePageEndsTheCaptures) {
    open();
    page_->show();
    click("singleCapture");
    ASSERT_TRUE(page_->isCapturing());
    QTest::mouseClick(page_.get(), Qt::LeftButton, {}, QPoint(5, 180));
    EXPECT_FALSE(page_->isCapturing());
    EXPECT_FALSE(button("singleCapture").GetChecked());
}

// RestoreDefault clears the single-key text and stores AssignDefault with 0. Unlike
// ApplyAssignment, it posts no KeyChanged.
TEST_F(SingleCombPage, RestoreGivesTheDefaultAndClearsWhatIsShown) {
    assign(EditedKey, AssignSingleKey, 'Q');
    open();
    page_->RestoreDefault();
    EXPECT_EQ(page_->singleText(), "");
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
    EXPECT_TRUE(keysPosted(MainWindowReference::KeyChanged).empty());
}

}  // namespace
