// The main window with its real dialogs: what opens them, what their OK does, and closing the
// window while one of them is open.
#include "MainWindowWorld.h"

#include "controls/BitmapBtnEx.h"
#include "controls/BitmapBtnExEx.h"
#include "controls/GDIBitmapBtn.h"
#include "controls/ListBoxEx.h"
#include "support/QtPrinting.h"
#include "support/WaitUntil.h"
#include "windows/DlgMedia.h"
#include "windows/DlgProfile.h"
#include "windows/DlgRate.h"
#include "windows/DlgRestore.h"
#include "windows/DlgSetting.h"
#include "windows/ProfileList.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

using namespace mainwindow;
using Entry = TitledRecorder::Entry;

namespace {

// This is the close message the window takes. The tests post it to window handles through
// Messages, the way another program would.
constexpr std::uint32_t WM_CLOSE = CHalda_ConfigDlg::WM_CLOSE;
constexpr std::uint8_t KeyA = 0x41;

// SetUp calls prepareWorld before each test. TearDown removes the registry write observer that one
// test installs, so the observer cannot fire in later tests. The companion member records the
// messages that reach the companion window, and companionMessages filters them by message number.
class MainWindowDialogs : public ::testing::Test {
protected:
    void SetUp() override { prepareWorld(); }
    void TearDown() override { Registry::setWriteObserverForTesting({}); }

    CompanionLog companion;
    std::vector<Entry> companionMessages(std::uint32_t message) const {
        return companion.messages(message);
    }
};

// Clicks the centre of the widget's own rect.
void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The dialog the window runs now, if any: the innermost modal window other than the main
// window itself.
QDialog* openDialog(const QWidget& window) {
    // activeModalWidget returns the innermost modal window. The main window is excluded because
    // execWith runs it modally, and it must never be taken for one of its dialogs.
    QWidget* modal = QApplication::activeModalWidget();
    return modal != &window ? qobject_cast<QDialog*>(modal) : nullptr;
}

// Arms steps to run inside the modal loop of the dialog that the next action opens; they get
// that dialog. Returns a flag that tells afterwards whether any dialog was open for them.
std::shared_ptr<bool> duringNextDialog(const QWidget& window, std::function<void(QDialog&)> steps) {
    auto opened = std::make_shared<bool>(false);
    // A zero-delay timer fires on the next pass of whatever event loop is running. When the next
    // action opens a modal dialog, that pass runs inside the dialog's loop. When no dialog opens,
    // the timer finds nothing modal and the flag stays false. The window is captured by reference,
    // and using it as the timer's context drops the timer if the window is destroyed first.
    QTimer::singleShot(0, &window, [&window, opened, steps = std::move(steps)] {
        if (QDialog* dialog = openDialog(window)) {
            *opened = true;
            // Waits until the dialog is exposed, so the clicks in steps reach widgets that are
            // shown.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            steps(*dialog);
        }
    });
    // The flag is shared between the timer lambda and the caller, so the caller can read it after
    // the lambda has run or been dropped.
    return opened;
}

// The order in which windows are hidden, by title.
class HideLog : public QObject {
public:
    // Installs this object as an event filter. Each Hide event then appends the window's title,
    // and returning false lets the event continue.
    void watch(QWidget& window) { window.installEventFilter(this); }
    std::vector<QString> hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            hidden.push_back(static_cast<QWidget*>(watched)->windowTitle());
        return false;
    }
};

}  // namespace

TEST_F(MainWindowDialogs, AKeyClickOpensTheKeySettingDialogAndItsOkIsStoredAtOnce) {
    const auto window = makeWindow();
    window->show();
    const QByteArray keysBefore = storedValue("KeySetting");

    // The Windows-key lock opens nothing.
    const auto lockOpened = duringNextDialog(*window, [](QDialog& dialog) { dialog.reject(); });
    click(window->keyButton(positionOf(*window, CHalda_ConfigDlg::WinKeyLock)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(*lockOpened);

    // Cancel stores nothing.
    const auto cancelled = duringNextDialog(*window, [](QDialog& dialog) {
        auto& setting = dynamic_cast<CDlgSetting&>(dialog);
        click(static_cast<CDlgMedia*>(setting.page(CDlgSetting::MediaPage))->button(3));
        click(setting.findChild<CGDIBitmapBtn*>(QStringLiteral("cancelButton")));
    });
    click(window->keyButton(positionOf(*window, KeyA)));
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(storedValue("KeySetting"), keysBefore);

    QString name;
    const QWidget* owner = nullptr;
    // The name and owner are captured inside the dialog's loop because the dialog is gone once
    // click returns.
    const auto confirmed = duringNextDialog(*window, [&](QDialog& dialog) {
        auto& setting = dynamic_cast<CDlgSetting&>(dialog);
        name = setting.keyName();
        owner = setting.parentWidget();
        click(static_cast<CDlgMedia*>(setting.page(CDlgSetting::MediaPage))->button(11));
        click(setting.findChild<CGDIBitmapBtn*>(QStringLiteral("okButton")));
    });
    click(window->keyButton(positionOf(*window, KeyA)));
    ASSERT_TRUE(*confirmed);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(owner, window.get());
    // Choosing media entry 11 and OK is stored at once, both in the registry KeySetting and in
    // profile 0's file at KeyOffset. Both give the pair (5, 11) for key A.
    EXPECT_EQ(keyRecord(storedValue("KeySetting"), KeyA), std::pair(5, 11));
    EXPECT_EQ(keyRecord(fileContent(profilePath(0)).mid(ProfileImage::KeyOffset), KeyA),
              std::pair(5, 11));
    // The companion's notice arrives by post, so it is awaited. Key A's button is then expected to
    // become checked.
    EXPECT_TRUE(waitUntil([&] { return !companionMessages(0x601).empty(); }));
    EXPECT_EQ(companionMessages(0x601),
              (std::vector<Entry>{{"QuorvZelt_Setting", 0x601, 0, 1, false}}));
    EXPECT_TRUE(
        waitUntil([&] { return window->keyButton(positionOf(*window, KeyA))->GetChecked(); }));
}

TEST_F(MainWindowDialogs, TheChosenRateIsToldToTheCompanionBeforeItIsStored) {
    const auto window = makeWindow();
    window->show();
    const QByteArray rateBefore = storedValue("RateSetting");
    // The moment RateSetting is stored, a mark joins the companion's queue: what was posted
    // to the companion before the write arrives before the mark.
    constexpr std::uint32_t Stored = 0x7FFF;
    // The observer fires on any write whose path ends in /RateSetting and posts the mark to the
    // companion window's handle.
    Registry::setWriteObserverForTesting([&](const QString& path) {
        if (path.endsWith(QStringLiteral("/RateSetting")))
            Messages::postMessage(companion.window.handle(), Stored, 0, 0);
    });

    // Choice 1 is picked and then Cancel is clicked. No 0x613 may reach the companion, and
    // RateSetting keeps its bytes.
    const auto cancelled = duringNextDialog(*window, [](QDialog& dialog) {
        auto& rate = dynamic_cast<CDlgRate&>(dialog);
        click(rate.choice(1));
        click(rate.cancelButton());
    });
    click(window->commandButton(CHalda_ConfigDlg::ReportRate));
    EXPECT_TRUE(*cancelled);
    QCoreApplication::processEvents();
    EXPECT_TRUE(companionMessages(0x613).empty());
    EXPECT_EQ(storedValue("RateSetting"), rateBefore);

    std::int32_t openedWith = -1;
    const auto confirmed = duringNextDialog(*window, [&](QDialog& dialog) {
        auto& rate = dynamic_cast<CDlgRate&>(dialog);
        openedWith = rate.rateCode();
        EXPECT_EQ(rate.parentWidget(), window.get());
        click(rate.choice(2));
        click(rate.okButton());
    });
    click(window->commandButton(CHalda_ConfigDlg::ReportRate));
    ASSERT_TRUE(*confirmed);
    // The dialog opened on rate code 8. Picking choice 2 and OK leads to a stored value of 1.
    EXPECT_EQ(openedWith, 8);
    ASSERT_TRUE(waitUntil([&] { return !companionMessages(Stored).empty(); }));
    // Only the 0x613 notice and the write mark are kept from the log, so their relative order
    // shows the notice was posted before RateSetting was written.
    std::vector<Entry> order;
    for (const Entry& e : companion.log)
        if (e.message == 0x613 || e.message == Stored)
            order.push_back(e);
    EXPECT_EQ(order, (std::vector<Entry>{{"QuorvZelt_Setting", 0x613, 1, 0, false},
                                         {"QuorvZelt_Setting", Stored, 0, 0, false}}));
    // RateSetting is four bytes with the value in the first byte. Here 01 00 00 00 matches the
    // store's reportRate of 1.
    EXPECT_EQ(storedValue("RateSetting"), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(window->store().reportRate, 1);
}

// Key B plays macro 1, Greeting, and its button's accessible description names that macro. The
// macro is renamed in key A's dialog and confirmed with OK. B's description must then show the new
// name without the window reopening.
TEST_F(MainWindowDialogs, OtherKeysAreDescribedByTheMacroNamesTheDialogsOkStored) {
    constexpr std::uint8_t KeyB = 0x42;
    Configuration configuration;
    configuration.macros = {QStringLiteral("Warm up"), QStringLiteral("Greeting")};
    configuration.keys[KeyB] = assigned(KeyB, AssignMacro, 1);
    storeConfiguration(configuration);
    const auto window = makeWindow();
    window->show();
    QWidget* keyB = window->keyButton(positionOf(*window, KeyB));
    ASSERT_EQ(keyB->accessibleDescription(), "Macro: Greeting");

    // Key A's dialog renames the macro key B plays.
    const auto confirmed = duringNextDialog(*window, [](QDialog& dialog) {
        auto& setting = dynamic_cast<CDlgSetting&>(dialog);
        click(setting.findChild<CGDIBitmapBtn*>(QStringLiteral("selector2")));
        auto* macros = setting.findChild<CListBoxEx*>(QStringLiteral("macroList"));
        ASSERT_EQ(macros->count(), 2);
        QTest::mouseDClick(macros->viewport(), Qt::LeftButton, {},
                           macros->visualItemRect(macros->item(1)).center());
        ASSERT_NE(macros->editField(), nullptr);
        macros->editField()->setText(QStringLiteral("Hello"));
        QTest::keyClick(macros->editField(), Qt::Key_Return);
        // Lets the edit field's Return be handled before OK is clicked.
        QCoreApplication::processEvents();
        click(setting.findChild<CGDIBitmapBtn*>(QStringLiteral("okButton")));
    });
    click(window->keyButton(positionOf(*window, KeyA)));
    ASSERT_TRUE(*confirmed);
    EXPECT_EQ(keyB->accessibleDescription(), "Macro: Hello");
}

// Restore runs twice, first with Cancel and then with OK. Neither pass writes KeySetting or
// RateSetting. Only OK resets key A to AssignDefault, unchecks its button and adds one 0x653 for
// the companion.
TEST_F(MainWindowDialogs, RestoreOnlyAfterItsDialogsOkAndNothingStoredYet) {
    Configuration configuration;
    configuration.keys[KeyA] = assigned(KeyA, AssignMedia, 2);
    storeConfiguration(configuration);
    {
        // Stores report rate 1 before the window starts. The later Apply can then show the rate
        // going back to 8.
        SettingsStore store;
        store.reportRate = 1;
        store.writeReportRate();
    }
    const auto window = makeWindow();
    window->show();
    CGDIBitmapBtn* keyButton = window->keyButton(positionOf(*window, KeyA));
    ASSERT_TRUE(keyButton->GetChecked());
    const QByteArray keysBefore = storedValue("KeySetting");

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const auto opened = duringNextDialog(*window, [&](QDialog& dialog) {
            auto& restore = dynamic_cast<CDlgRestore&>(dialog);
            // It asks on its own, owned by no window.
            EXPECT_EQ(restore.parentWidget(), nullptr);
            click(ok ? restore.okButton() : restore.cancelButton());
        });
        click(window->commandButton(CHalda_ConfigDlg::Restore));
        ASSERT_TRUE(*opened);
        QCoreApplication::processEvents();
        EXPECT_EQ(KeyTable::instance().entry(KeyA).type, ok ? AssignDefault : AssignMedia);
        EXPECT_EQ(keyButton->GetChecked(), !ok);
        EXPECT_EQ(companionMessages(0x653).size(), ok ? 1u : 0u);
        EXPECT_EQ(storedValue("KeySetting"), keysBefore);
        EXPECT_EQ(storedValue("RateSetting"), QByteArray("\x01\x00\x00\x00", 4));
    }

    // The defaults, the report rate among them, reach the store with the next Apply.
    click(window->commandButton(CHalda_ConfigDlg::Apply));
    // After Apply, key A is stored as (1, 0) and RateSetting as 8, the values Restore put in
    // place.
    EXPECT_EQ(keyRecord(storedValue("KeySetting"), KeyA), std::pair(1, 0));
    EXPECT_EQ(storedValue("RateSetting"), QByteArray("\x08\x00\x00\x00", 4));
}

// A press without a release on profile button 1 opens CDlgProfile on row 0, with all four profile
// buttons checked. Picking row 2's name cell and OK makes profile 2 current. Button 0 then shows
// the profile title with 3, and profile file 2 exists.
TEST_F(MainWindowDialogs, APressOnAProfileButtonOpensTheProfilesAndOkMakesTheRowCurrent) {
    const auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::vector<bool> checkedWhileOpen;
    int openedOn = -1;
    const auto opened = duringNextDialog(*window, [&](QDialog& dialog) {
        auto& profiles = dynamic_cast<CDlgProfile&>(dialog);
        openedOn = profiles.selectedIndex();
        for (int i = 0; i < CHalda_ConfigDlg::ProfileButtonCount; ++i)
            checkedWhileOpen.push_back(window->profileButton(i)->GetChecked());
        click(profiles.list(2)->cell(CProfileList::NameCell));
        // The selection follows the click after some delay, so index 2 is awaited before OK is
        // clicked.
        EXPECT_TRUE(waitUntil([&] { return profiles.selectedIndex() == 2; }));
        click(profiles.okButton());
    });
    QTest::mousePress(window->profileButton(1), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(*opened);
    EXPECT_EQ(openedOn, 0);
    EXPECT_EQ(checkedWhileOpen, std::vector<bool>(4, true));
    // The release went to the dialog; the buttons do not stay pressed.
    for (int i = 0; i < CHalda_ConfigDlg::ProfileButtonCount; ++i)
        EXPECT_FALSE(window->profileButton(i)->GetChecked()) << i;
    EXPECT_EQ(window->store().profileSelection, 2);
    EXPECT_EQ(window->profileButton(0)->GetText(), text("str_profile_title") + " 3");
    EXPECT_TRUE(QFile::exists(profilePath(2)));
}

TEST_F(MainWindowDialogs, ACloseRequestWhileADialogIsOpenClosesTheDialogFirst) {
    Configuration configuration;
    configuration.keys[KeyA] = assigned(KeyA, AssignMedia, 2);
    storeConfiguration(configuration);
    struct Case {
        const char* title;
        std::function<void(CHalda_ConfigDlg&)> open;
    };
    const Case cases[] = {
        {"Halda_CDlgSetting", [](CHalda_ConfigDlg& w) { click(w.keyButton(positionOf(w, KeyA))); }},
        {"Halda_CDlgRate",
         [](CHalda_ConfigDlg& w) { click(w.commandButton(CHalda_ConfigDlg::ReportRate)); }},
        {"Halda_CDlgRestore",
         [](CHalda_ConfigDlg& w) { click(w.commandButton(CHalda_ConfigDlg::Restore)); }},
        {"Halda_CDlgProfile",
         [](CHalda_ConfigDlg& w) {
             // The press already opens the profile dialog, so this release runs only after the
             // dialog and the window have closed.
             QTest::mousePress(w.profileButton(0), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w.profileButton(0), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto window = makeWindow();
        const QByteArray keysBefore = storedValue("KeySetting");
        const QByteArray profileBefore = fileContent(profilePath(0));
        // The main window is watched now and the dialog once it opens. hidden then lists the
        // titles in the order they were hidden.
        HideLog hides;
        hides.watch(*window);
        std::shared_ptr<bool> opened;
        const int result = execWith(*window, [&] {
            opened = duringNextDialog(*window, [&](QDialog& dialog) {
                hides.watch(dialog);
                // As another program would ask, through the window's handle.
                Messages::postMessage(window->handle(), WM_CLOSE, 0, 0);
            });
            c.open(*window);
        });
        // opened is only assigned when execWith runs the lambda, so it is checked for null before
        // it is read.
        ASSERT_TRUE(opened && *opened);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(hides.hidden, (std::vector<QString>{c.title, text("str_title")}));
        // The dialogs ended as cancelled: nothing restored, stored or chosen.
        EXPECT_EQ(KeyTable::instance().entry(KeyA).type, AssignMedia);
        EXPECT_EQ(storedValue("KeySetting"), keysBefore);
        EXPECT_EQ(fileContent(profilePath(0)), profileBefore);
        EXPECT_EQ(window->store().profileSelection, 0);
    }
}
