/*
 * Exercises the key-setting dialog through a gtest fixture built on KeyPageFixture. Each test
 * stores table records and an assignment for one key, then opens a CDlgSetting parented to the
 * fixture's main window. It drives the dialog's named child controls by mouse, and by keys sent
 * through the dialog's window, then checks the pages shown, the stored assignment, registry images
 * and posted KeyChanged messages. The fixture holds at most one dialog at a time and destroys it
 * before the base teardown runs.
 */
#include "windows/DlgSetting.h"

#include "controls/GDIBitmapBtn.h"
#include "controls/ListBoxEx.h"
#include "controls/RegionDlg.h"
#include "support/WaitUntil.h"
#include "widgets/windows/KeyPageFixture.h"
#include "windows/DlgMacro.h"
#include "windows/DlgSingleComb.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// The key whose assignment each test edits unless another code is passed; the naming test shows 65
// reads as "A".
constexpr std::uint8_t EditedKey = 65;
// X key codes (evdev + 8) of the keys typed "for real", through the window.
constexpr quint32 XKeyA = 38;
constexpr quint32 XKeyEnter = 36;

// Fixture that owns the dialog under test and wraps lookups, clicks and typed keys so tests can
// address controls by object name.
class KeySettingDialog : public KeyPageFixture {
protected:
    // Builds the dialog without showing it. The reset comes first, so the previous dialog is
    // destroyed before the new one is constructed. The returned reference stays valid until the
    // next open or teardown.
    CDlgSetting& open(std::uint8_t keyCode = EditedKey) {
        // One dialog at a time, as the main window opens them.
        dialog_.reset();
        dialog_ = std::make_unique<CDlgSetting>(keyCode, &mainWindow);
        return *dialog_;
    }
    CDlgSetting& openShown(std::uint8_t keyCode = EditedKey) {
        open(keyCode).show();
        // EXPECT rather than ASSERT: a window that never becomes exposed is recorded as a failure,
        // but the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        return *dialog_;
    }
    void TearDown() override {
        // The dialog is destroyed before the base fixture's own teardown runs.
        dialog_.reset();
        KeyPageFixture::TearDown();
    }

    // Searches the whole child tree by objectName. The default type covers the bitmap buttons most
    // tests click, and a failed lookup prints the name.
    template <typename Control = CGDIBitmapBtn>
    Control& child(const QString& name) {
        auto* found = dialog_->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return *found;
    }
    // QTest clicks at the widget's centre when no position is given.
    void click(const QString& name) { QTest::mouseClick(&child(name), Qt::LeftButton); }
    // Selector buttons are named selector1 to selectorN, matching the page numbers.
    void clickSelector(int page) { click(QStringLiteral("selector%1").arg(page)); }

    // The pages not hidden, and the selectors checked, by number.
    std::vector<int> shownPages() {
        // Pages are numbered from 1 up to PageCount inclusive.
        std::vector<int> shown;
        for (int page = 1; page <= CDlgSetting::PageCount; ++page)
            if (!dialog_->page(page)->isHidden())
                shown.push_back(page);
        return shown;
    }
    std::vector<int> checkedSelectors() {
        std::vector<int> checked;
        for (int page = 1; page <= CDlgSetting::PageCount; ++page)
            if (child(QStringLiteral("selector%1").arg(page)).GetChecked())
                checked.push_back(page);
        return checked;
    }

    // A key typed on the keyboard: through the dialog's window, as the window system sends it,
    // so the capture library sees it before the dialog does.
    void type(int qtKey, quint32 xKey, const QString& text = {}) {
        // Each typed key is a press followed by a release. The native code xKey lets the capture
        // library tell keys apart, and text is given only for printable keys.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, xKey, 0, 0, text);
            // The event goes to the QWindow rather than to a widget, so Qt itself routes it to the
            // focused widget as it would a real key.
            QCoreApplication::sendEvent(dialog_->windowHandle(), &event);
        }
        // Flushes posted messages, so anything a capture posts has taken effect before the test
        // checks it.
        deliverPosts();
    }

    std::unique_ptr<CDlgSetting> dialog_;
};

// Each raw assignment type maps to a single page that is both shown and selected. Out-of-range
// values such as 10 and -1 show no page, and 7 opens the media page. Every page shares one
// geometry.
TEST_F(KeySettingDialog, OpensOnThePageOfTheAssignment) {
    struct Case {
        std::int32_t type;
        int page;  // NoPage: none shown, none checked
    };
    const Case cases[] = {
        {AssignNone, CDlgSetting::NoPage},
        {AssignDefault, CDlgSetting::MediaPage},
        {AssignSystem, CDlgSetting::BasePage},
        {AssignMouse, CDlgSetting::MousePage},
        {AssignMacro, CDlgSetting::MacroPage},
        {AssignMedia, CDlgSetting::MediaPage},
        {AssignEdit, CDlgSetting::BasePage},
        {7, CDlgSetting::MediaPage},
        {AssignCombination, CDlgSetting::SingleCombPage},
        {AssignSingleKey, CDlgSetting::SingleCombPage},
        {10, CDlgSetting::NoPage},
        {-1, CDlgSetting::NoPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The same key is reassigned on each pass, and open() destroys the previous pass's dialog.
        assign(EditedKey, AssignType(c.type), 0);
        open();
        const std::vector<int> expected =
            c.page == CDlgSetting::NoPage ? std::vector<int>{} : std::vector<int>{c.page};
        EXPECT_EQ(shownPages(), expected);
        EXPECT_EQ(checkedSelectors(), expected);
        // With nothing shown, currentPage still reports the single/combination page.
        EXPECT_EQ(dialog_->currentPage(),
                  c.page == CDlgSetting::NoPage ? CDlgSetting::SingleCombPage : c.page);
        for (int page = 1; page <= CDlgSetting::PageCount; ++page)
            EXPECT_EQ(dialog_->page(page)->geometry(), QRect(15, 74, 442, 186));
    }
}

// The dialog is frameless and titled, and Messages::findWindow finds it by that title. Once the
// dialog is destroyed, the same lookup returns 0.
TEST_F(KeySettingDialog, IsFoundByItsTitleWhileItLives) {
    open();
    EXPECT_EQ(dialog_->windowTitle(), "Halda_CDlgSetting");
    EXPECT_TRUE(dialog_->windowFlags().testFlag(Qt::FramelessWindowHint));
    const WindowHandle handle = dialog_->handle();
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Halda_CDlgSetting")), handle);
    dialog_.reset();
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Halda_CDlgSetting")), 0u);
}

// The key was never assigned, so no page shows. OK still accepts, writes AssignDefault with
// parameter 0, and posts KeyChanged once with the key code.
TEST_F(KeySettingDialog, OkWithNothingShownAppliesTheEmptyFirstPage) {
    // A key the table does not hold reads as a blank record.
    openShown(EditedKey);
    ASSERT_TRUE(shownPages().empty());
    click(QStringLiteral("okButton"));
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
    EXPECT_EQ(keysPosted(MainWindowReference::KeyChanged), std::vector<std::int64_t>{EditedKey});
}

// A combination is chosen on one page, then the macro page is shown again. OK saves only the macro
// choice: the full macro image is written, nothing is written under CombSetting, and the
// combination list's selection is cleared.
TEST_F(KeySettingDialog, OkAppliesTheVisiblePageOnly) {
    storeMacros(2);
    storeCombinations(1);
    assign(EditedKey, AssignMacro, 1);
    openShown();
    // A combination picked on the first page, then left for the macro page again.
    clickSelector(CDlgSetting::SingleCombPage);
    click(QStringLiteral("combinationMode"));
    child<CListBoxEx>(QStringLiteral("combinationList")).setSelectedRow(0);
    clickSelector(CDlgSetting::MacroPage);
    click(QStringLiteral("okButton"));
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignMacro, 1}));
    EXPECT_EQ(registryValue(QStringLiteral("MacroSetting"), MacroTable::ImageSize).size(),
              std::size_t(MacroTable::ImageSize));
    // An empty vector means no value is stored under that name.
    EXPECT_TRUE(registryValue(QStringLiteral("CombSetting"), CombTable::ImageSize).empty());
    EXPECT_EQ(child<CListBoxEx>(QStringLiteral("combinationList")).selectedRow(), -1);
}

// Restore writes the default assignment at once. A later Cancel rejects the dialog but neither
// undoes the restore nor posts KeyChanged.
TEST_F(KeySettingDialog, RestoreThenCancelKeepsTheDefaultUntold) {
    storeMacros(1);
    assign(EditedKey, AssignMacro, 0);
    openShown();
    ASSERT_EQ(shownPages(), std::vector<int>{CDlgSetting::MacroPage});
    click(QStringLiteral("restoreButton"));
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
    click(QStringLiteral("cancelButton"));
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignDefault, 0}));
    EXPECT_TRUE(keysPosted(MainWindowReference::KeyChanged).empty());
}

// Runs once with the close button and once with a posted CloseMessage. Both paths must reject the
// dialog, leave the AssignSystem 9 assignment as it was, and post nothing.
TEST_F(KeySettingDialog, TheCloseButtonAndACloseRequestCancel) {
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "close button" : "close request");
        assign(EditedKey, AssignSystem, 9);
        openShown();
        if (button)
            click(QStringLiteral("closeButton"));
        else
            Messages::postMessage(dialog_->handle(), CDlgSetting::CloseMessage, 0, 0);
        // The posted message is delivered asynchronously, so the test waits for the hide instead
        // of checking at once.
        ASSERT_TRUE(waitUntil([&] { return !dialog_->isVisible(); }));
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
        EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignSystem, 9}));
        EXPECT_TRUE(keysPosted(MainWindowReference::KeyChanged).empty());
    }
}

// The keys are sent both to the dialog and to its focus widget. The focus widget may be null, and
// is then skipped.
TEST_F(KeySettingDialog, EnterEscapeAndSpaceNeitherConfirmNorCancel) {
    assign(EditedKey, AssignEdit, 4);
    openShown();
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* target : {static_cast<QWidget*>(dialog_.get()), focused}) {
        if (!target)
            continue;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space})
            QTest::keyClick(target, key);
    }
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(keysPosted(MainWindowReference::KeyChanged).empty());
}

// While the single-key capture runs, Enter reaches the capture as code 13, named "Enter", and the
// dialog stays open. OK then stores 13 as the single-key parameter.
TEST_F(KeySettingDialog, EnterIsCapturedThoughTheDialogSwallowsIt) {
    assign(EditedKey, AssignSingleKey, 'Q');
    openShown();
    click(QStringLiteral("singleCapture"));
    // Typed through the window, not with QTest::keyClick, so the capture library sees Enter before
    // the dialog handles it.
    type(Qt::Key_Return, XKeyEnter);
    auto* page = static_cast<CDlgSingleComb*>(dialog_->page(CDlgSetting::SingleCombPage));
    EXPECT_EQ(page->capturedKey(), 13);
    EXPECT_EQ(page->singleText(), "Enter");
    EXPECT_TRUE(dialog_->isVisible());
    click(QStringLiteral("okButton"));
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignSingleKey, 13}));
}

// A recording turns one typed A into two events, a press and a release. Once another page is
// shown, a further A adds nothing, even with capture switched on.
TEST_F(KeySettingDialog, OnlyTheVisibleCapturingPageGetsTheKeys) {
    storeMacros(1);
    assign(EditedKey, AssignMacro, 0);
    openShown();
    auto* macroPage = static_cast<CDlgMacro*>(dialog_->page(CDlgSetting::MacroPage));
    click(QStringLiteral("recordButton"));
    type(Qt::Key_A, XKeyA);
    EXPECT_EQ(MacroTable::instance().RecordAt(0)->eventCount, 2);

    clickSelector(CDlgSetting::BasePage);
    // Whatever turns the library on now, the keys go to the dialog, not the hidden page.
    KeyCaptureLibrary sameLibrary;
    sameLibrary.SetHookStatus(1);
    type(Qt::Key_A, XKeyA);
    sameLibrary.SetHookStatus(0);
    EXPECT_TRUE(macroPage->isHidden());
    EXPECT_EQ(MacroTable::instance().RecordAt(0)->eventCount, 2);
}

// While the delay field has focus during a recording, the typed digit is inserted into the field
// and not recorded. Once focus moves to the macro list, typing A records its two events.
TEST_F(KeySettingDialog, TypingANumberDuringARecordingIsNotRecorded) {
    storeMacros(1);
    assign(EditedKey, AssignMacro, 0);
    openShown();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    click(QStringLiteral("recordButton"));
    auto& delay = child<QLineEdit>(QStringLiteral("delayField"));
    delay.setFocus();
    ASSERT_TRUE(delay.hasFocus());
    // The text argument makes this a printable key that the line edit inserts.
    type(Qt::Key_5, 14, QStringLiteral("5"));  // the 5 key
    EXPECT_EQ(MacroTable::instance().RecordAt(0)->eventCount, 0);
    EXPECT_EQ(delay.text(), "505");

    child<CListBoxEx>(QStringLiteral("macroList")).setFocus();
    type(Qt::Key_A, XKeyA);
    EXPECT_EQ(MacroTable::instance().RecordAt(0)->eventCount, 2);
}

// While a capture runs, the keys that would move a focused list (arrows, Home, End, a first
// letter) and Tab, which would move the focus, are captured like any other and move nothing:
// every key lands in the entry that was selected when the capture began.
TEST_F(KeySettingDialog, TypedKeysGoIntoTheCaptureAndMoveNothing) {
    // One typed key: its Qt key, its X code, its text, and the virtual-key code the capture is
    // expected to store for it.
    struct Key {
        int qtKey;
        quint32 xKey;
        const char* text;
        std::uint8_t virtualKey;
    };
    const Key keys[] = {
        {Qt::Key_Shift, 50, "", 160}, {Qt::Key_M, 58, "m", 'M'},  {Qt::Key_C, 54, "c", 'C'},
        {Qt::Key_Down, 116, "", 40},  {Qt::Key_End, 115, "", 35}, {Qt::Key_Home, 110, "", 36},
        {Qt::Key_Up, 111, "", 38},    {Qt::Key_Tab, 23, "\t", 9},
    };
    // The same keys are typed into a macro recording and into a combination capture. The tables
    // and the assignment are stored afresh on each pass.
    for (const bool macro : {true, false}) {
        SCOPED_TRACE(macro ? "macro" : "combination");
        // Rows 0 to 3 named M0.. and C0..: a typed M or C would jump to row 2.
        storeMacros(4);
        storeCombinations(4);
        assign(EditedKey, macro ? AssignMacro : AssignCombination, 1);
        openShown();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        auto& list = child<CListBoxEx>(macro ? QStringLiteral("macroList")
                                             : QStringLiteral("combinationList"));
        ASSERT_EQ(list.selectedRow(), 1);
        click(macro ? QStringLiteral("recordButton") : QStringLiteral("combinationCapture"));
        list.setFocus();
        ASSERT_TRUE(list.hasFocus());

        for (const Key& key : keys)
            type(key.qtKey, key.xKey, QString::fromLatin1(key.text));
        // The selection stays on row 1 and focus stays on the list, so neither the arrows, Home,
        // End, the letters nor Tab acted on the list.
        EXPECT_EQ(list.selectedRow(), 1);
        EXPECT_TRUE(list.hasFocus());
        if (macro) {
            EXPECT_TRUE(
                static_cast<CDlgMacro*>(dialog_->page(CDlgSetting::MacroPage))->isRecording());
            const tagMacroInfo recorded = *MacroTable::instance().RecordAt(1);
            // One press and one release per key: eight keys give sixteen events.
            ASSERT_EQ(recorded.eventCount, 2 * int(std::size(keys)));
            for (std::size_t i = 0; i < std::size(keys); ++i) {
                // The first field is the virtual key and the second is 0 for a press or 1 for a
                // release.
                EXPECT_EQ(recorded.events[2 * i], (MacroEvent{keys[i].virtualKey, 0, 0}));
                EXPECT_EQ(recorded.events[2 * i + 1], (MacroEvent{keys[i].virtualKey, 1, 0}));
            }
            // Row 2 keeps the single event it was stored with, so the typed C moved nothing onto
            // it.
            EXPECT_EQ(MacroTable::instance().RecordAt(2)->eventCount, 1);
        } else {
            EXPECT_TRUE(static_cast<CDlgSingleComb*>(dialog_->page(CDlgSetting::SingleCombPage))
                            ->isCapturing());
            // A combination holds four keys, so only the first four typed (Shift, M, C, Down) are
            // kept.
            EXPECT_EQ(CombTable::instance().RecordAt(1)->keys,
                      (std::array<std::uint8_t, 4>{160, 'M', 'C', 40}));
            // Row 2 keeps its stored combination, so nothing was written to another row.
            EXPECT_EQ(CombTable::instance().RecordAt(2)->keys,
                      (std::array<std::uint8_t, 4>{'C', 0, 0, 0}));
        }
        click(QStringLiteral("okButton"));
        EXPECT_EQ(assignment(EditedKey),
                  (KeyAssignment{EditedKey, macro ? AssignMacro : AssignCombination, 1}));
    }
}

// Whatever had the focus when the page was left (here the pause field, whose focus pauses a
// recording), no capture runs on the page shown next.
TEST_F(KeySettingDialog, NoCaptureRunsAfterAPageSwitch) {
    // A recording is started with the delay field focused. The test then switches to the
    // combination page and types X, which must start no capture, change no stored combination and
    // leave the recording stopped.
    storeMacros(1);
    storeCombinations(1);
    assign(EditedKey, AssignCombination, 0);
    openShown();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    clickSelector(CDlgSetting::MacroPage);
    auto& macros = child<CListBoxEx>(QStringLiteral("macroList"));
    macros.setSelectedRow(0);
    click(QStringLiteral("recordButton"));
    auto& delay = child<QLineEdit>(QStringLiteral("delayField"));
    delay.setFocus();
    ASSERT_TRUE(delay.hasFocus());

    clickSelector(CDlgSetting::SingleCombPage);
    auto* page = static_cast<CDlgSingleComb*>(dialog_->page(CDlgSetting::SingleCombPage));
    ASSERT_TRUE(page->inCombinationMode());
    type(Qt::Key_X, 53, QStringLiteral("x"));
    EXPECT_FALSE(page->isCapturing());
    EXPECT_FALSE(child(QStringLiteral("combinationCapture")).GetChecked());
    EXPECT_EQ(CombTable::instance().RecordAt(0)->keys, (std::array<std::uint8_t, 4>{'A', 0, 0, 0}));
    EXPECT_FALSE(static_cast<CDlgMacro*>(dialog_->page(CDlgSetting::MacroPage))->isRecording());
    click(QStringLiteral("okButton"));
    EXPECT_EQ(assignment(EditedKey), (KeyAssignment{EditedKey, AssignCombination, 0}));
    // After OK the full combination image is in the registry, and its first byte is the stored key
    // 'A'.
    const std::vector<std::uint8_t> stored =
        registryValue(QStringLiteral("CombSetting"), CombTable::ImageSize);
    ASSERT_EQ(stored.size(), std::size_t(CombTable::ImageSize));
    EXPECT_EQ(stored[0], 'A');
}

// A rename takes the keys the user types for the name: it ends a capture before it opens.
TEST_F(KeySettingDialog, OpeningARenameEndsTheCapture) {
    // Double-clicking a row opens its rename field and unchecks the capture button. The name typed
    // there (n, then Enter) becomes the row's name, and none of those keys is captured.
    for (const bool macro : {true, false}) {
        SCOPED_TRACE(macro ? "macro" : "combination");
        storeMacros(2);
        storeCombinations(2);
        assign(EditedKey, macro ? AssignMacro : AssignCombination, 1);
        openShown();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
        auto& list = child<CListBoxEx>(macro ? QStringLiteral("macroList")
                                             : QStringLiteral("combinationList"));
        const QString capture =
            macro ? QStringLiteral("recordButton") : QStringLiteral("combinationCapture");
        click(capture);
        ASSERT_TRUE(child(capture).GetChecked());

        // Double-clicks the centre of row 1, the row that is selected.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                           list.visualItemRect(list.item(1)).center());
        ASSERT_NE(list.editField(), nullptr);
        EXPECT_FALSE(child(capture).GetChecked());
        // Clears the field so the typed name is exactly "n".
        list.editField()->clear();
        type(Qt::Key_N, 57, QStringLiteral("n"));
        type(Qt::Key_Return, XKeyEnter);
        deliverPosts();
        EXPECT_EQ(list.rowText(1), "n");
        if (macro) {
            EXPECT_FALSE(
                static_cast<CDlgMacro*>(dialog_->page(CDlgSetting::MacroPage))->isRecording());
            EXPECT_EQ(MacroTable::instance().RecordAt(1)->eventCount, 0);  // cleared at the start
            EXPECT_EQ(MacroTable::instance().RecordAt(1)->name, "n");
        } else {
            EXPECT_FALSE(static_cast<CDlgSingleComb*>(dialog_->page(CDlgSetting::SingleCombPage))
                             ->isCapturing());
            // The combination keeps its stored key 'B'; the keys typed for the name did not reach
            // it.
            EXPECT_EQ(CombTable::instance().RecordAt(1)->keys,
                      (std::array<std::uint8_t, 4>{'B', 0, 0, 0}));
            EXPECT_EQ(CombTable::instance().RecordAt(1)->name, "n");
        }
    }
}

// A list longer than it can show opens at its top, or where its selected entry is seen.
TEST_F(KeySettingDialog, LongListsOpenAtTheirTopOrTheirSelection) {
    // Each case pairs a page with the row its list should open selected.
    struct Case {
        int page;
        int selected;  // -1: the key has no entry of the list
    };
    const Case cases[] = {
        {CDlgSetting::MacroPage, -1},     {CDlgSetting::MacroPage, 0},
        {CDlgSetting::MacroPage, 10},     {CDlgSetting::SingleCombPage, -1},
        {CDlgSetting::SingleCombPage, 0}, {CDlgSetting::SingleCombPage, 10},
        {CDlgSetting::BasePage, -1},      {CDlgSetting::BasePage, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", row " << c.selected);
        // Fills each table to PageLimit so the lists are longer than their viewport, as checked
        // below.
        storeMacros(MacroTable::PageLimit);
        storeCombinations(MacroTable::PageLimit);
        const std::int32_t type = c.page == CDlgSetting::MacroPage        ? AssignMacro
                                  : c.page == CDlgSetting::SingleCombPage ? AssignCombination
                                                                          : AssignSystem;
        // With no selected row, the key is given a different type, so the page's list holds no
        // entry for it.
        if (c.selected >= 0)
            assign(EditedKey, AssignType(type), c.selected);
        else
            assign(EditedKey, type == AssignSystem ? AssignMacro : AssignSystem, 1);
        openShown();
        clickSelector(c.page);
        // Without a combination assignment, combinationMode is clicked before the combination list
        // is checked.
        if (c.page == CDlgSetting::SingleCombPage && c.selected < 0)
            click(QStringLiteral("combinationMode"));
        // The macro list is found by name. On other pages, an empty name matches the first
        // CListBoxEx found under the page.
        auto& list = *dialog_->page(c.page)->findChild<CListBoxEx*>(
            c.page == CDlgSetting::MacroPage ? QStringLiteral("macroList") : QString());
        ASSERT_EQ(list.selectedRow(), c.selected);
        // Lays out the items and processes events so the scroll position has settled before it is
        // measured.
        list.doItemsLayout();
        QCoreApplication::processEvents();
        const QRect shown = list.viewport()->rect();
        ASSERT_LT(shown.height(), list.count() * list.rowHeight());  // too long to show whole
        if (c.selected < 0) {
            // Row 0 under the top-left corner means the list opened scrolled to its top.
            EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), 0);
        } else {
            EXPECT_TRUE(shown.contains(list.visualItemRect(list.item(c.selected))));
            if (c.selected == 0) {
                EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), 0);
            }
        }
    }
}

// A press on bare surface ends the running capture and unchecks its button. The drag that follows
// moves the dialog by the pointer's offset, 30 by 20, while a press on a page leaves the dialog
// where it is.
TEST_F(KeySettingDialog, DraggingTheSurfaceMovesItAndEndsTheCaptures) {
    assign(EditedKey, AssignSingleKey, 'Q');
    openShown();
    click(QStringLiteral("singleCapture"));
    auto* page = static_cast<CDlgSingleComb*>(dialog_->page(CDlgSetting::SingleCombPage));
    ASSERT_TRUE(page->isCapturing());

    const QPoint before = dialog_->pos();
    const QPoint grip(120, 20);  // the title line, on no control
    ASSERT_EQ(dialog_->childAt(grip), nullptr);
    QTest::mousePress(dialog_.get(), Qt::LeftButton, {}, grip);
    EXPECT_FALSE(page->isCapturing());
    EXPECT_FALSE(child(QStringLiteral("singleCapture")).GetChecked());
    // Offscreen there is no window system to move it; the dialog follows the pointer itself.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(30, 20)),
                     QPointF(dialog_->mapToGlobal(grip + QPoint(30, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &move);
    QTest::mouseRelease(dialog_.get(), Qt::LeftButton, {}, grip + QPoint(30, 20));
    EXPECT_EQ(dialog_->pos(), before + QPoint(30, 20));

    // A press on a page is the page's: the dialog stays where it is.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(5, 180));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(5, 180));
    EXPECT_EQ(dialog_->pos(), before + QPoint(30, 20));
}

// A press and release on bare surface also ends a macro recording, and a key typed afterwards adds
// no events.
TEST_F(KeySettingDialog, APressOnTheSurfaceEndsAMacroRecordingToo) {
    storeMacros(1);
    assign(EditedKey, AssignMacro, 0);
    openShown();
    click(QStringLiteral("recordButton"));
    ASSERT_TRUE(child(QStringLiteral("recordButton")).GetChecked());

    const QPoint grip(120, 20);
    ASSERT_EQ(dialog_->childAt(grip), nullptr);
    QTest::mousePress(dialog_.get(), Qt::LeftButton, {}, grip);
    QTest::mouseRelease(dialog_.get(), Qt::LeftButton, {}, grip);
    EXPECT_FALSE(child(QStringLiteral("recordButton")).GetChecked());
    type(Qt::Key_A, XKeyA);
    EXPECT_EQ(MacroTable::instance().RecordAt(0)->eventCount, 0);
}

// KeyName maps codes through the dialog's own table: 0 and 255 give an empty name, and 13 and 43
// both read "Enter". The instance keyName() names the key code the dialog was opened with.
TEST_F(KeySettingDialog, NamesKeysWithItsOwnTable) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {65, "A"},        {49, "1"},        {186, ";"},
        {0, ""},          {255, ""},        {13, "Enter"},
        {43, "Enter"},    {218, "(Enter)"}, {91, "LWin"},
        {93, "RightApp"}, {160, "LShift"},  {165, "RAlt"},
        {174, "V-"},      {175, "V+"},      {193, "ModeKey"},
        {196, "LockPC"},  {97, "(1)"},      {108, "\\"},
        {112, "F1"},      {123, "F12"},     {145, "Scroll Lock"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgSetting::KeyName(c.code), QString::fromUtf8(c.name)) << c.code;
    EXPECT_EQ(open(65).keyName(), "A");
}

}  // namespace
