// The key setting dialog of the real tool, used as a user uses it: a key of the main window
// clicked, a function picked, keys typed on the keyboard, OK; checked through the stored
// values, the companion's log and what the X server shows.
#include "e2e/HaldaSession.h"
#include "e2e/ToolOnScreen.h"
#include "support/QtPrinting.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

using namespace onscreen;

namespace {

const QString DialogTitle = QStringLiteral("Halda_CDlgSetting");
constexpr std::uint8_t KeyA = 0x41;
const QString EditNotice = QStringLiteral("recv 0x601 post w=0 l=1 ");

// The dialog's controls, in its client coordinates.
constexpr int OkX = 340, OkY = 281;
constexpr int SelectorY = 46;
constexpr int SingleCombSelectorX = 46, MacroSelectorX = 140, BaseSelectorX = 234;
// On the media page: function 11.
constexpr int Media11X = 215, Media11Y = 188;
// On the single and combination page.
constexpr int SingleCaptureX = 88, SingleCaptureY = 189;
const QRect SingleText(36, 146, 104, 21);
constexpr int CombinationModeX = 210, CombinationModeY = 90;
constexpr int CombinationNewX = 196, CombinationNewY = 224;
constexpr int FirstCombinationX = 225, FirstCombinationY = 135;
constexpr int CombinationCaptureX = 364, CombinationCaptureY = 224;
const QRect CombinationText(297, 129, 139, 73);
// On the macro page.
constexpr int MacroNewX = 54, MacroNewY = 235;
constexpr int FirstMacroX = 84, FirstMacroY = 114;
constexpr int RecordX = 358, RecordY = 186;
constexpr int AutoDelayX = 322, AutoDelayY = 122;
const QRect MacroEvents(152, 106, 125, 141);

// The stored tables' layouts.
constexpr qsizetype CombinationCountOffset = 100 * 524;
constexpr qsizetype MacroCountOffset = 100 * 1304;

class KeySettingOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startToolOnScreen(session));
        main = session.windowId();
    }

    // Clicks key A and returns the dialog once it is on screen.
    QString openForKeyA() {
        const QPoint a = keyRect(KeyA).center();
        if (!session.clickIn(main, a.x(), a.y()))
            return {};
        return session.waitForWindow(DialogTitle);
    }

    // OK, then waits until the edit is stored and the companion has been told.
    void confirm(const QString& dialog) {
        const int notices = logCount(session, EditNotice);
        ASSERT_TRUE(session.clickIn(dialog, OkX, OkY));
        ASSERT_TRUE(session.waitForNoWindow(DialogTitle));
        ASSERT_TRUE(waitUntil([&] { return logCount(session, EditNotice) == notices + 1; },
                              HaldaSession::WaitMs));
    }

    // Each key press or release typed, and then seen in a part of the dialog.
    void typeSeen(const QString& dialog, const QRect& part, const QStringList& arguments) {
        const QImage before = HaldaSession::windowImage(dialog).copy(part);
        ASSERT_TRUE(session.keys(arguments));
        ASSERT_FALSE(waitForChange(dialog, part, before).isNull())
            << arguments.join(' ').toStdString();
    }

    HaldaSession session;
    QString main;
};

}  // namespace

TEST_F(KeySettingOnScreen, AMediaFunctionThenACapturedKey) {
    QString dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    // A key at its default opens on the media page.
    ASSERT_TRUE(session.clickIn(dialog, Media11X, Media11Y));
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(5, 11));
    // The key shows its checked look.
    const QRect a = keyRect(KeyA);
    const QImage down = skin("Down");
    EXPECT_TRUE(waitUntil([&] { return HaldaSession::windowImage(main).copy(a) == down.copy(a); },
                          HaldaSession::WaitMs));

    dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, SingleCombSelectorX, SelectorY));
    ASSERT_TRUE(session.clickIn(dialog, SingleCaptureX, SingleCaptureY));
    ASSERT_TRUE(session.focus(dialog));
    ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, SingleText, {"key", "b"}));
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(9, 0x42));
}

TEST_F(KeySettingOnScreen, ARecordedCombinationAndAMacroWithAMeasuredPause) {
    QString dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, SingleCombSelectorX, SelectorY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationModeX, CombinationModeY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationNewX, CombinationNewY));
    ASSERT_TRUE(session.clickIn(dialog, FirstCombinationX, FirstCombinationY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationCaptureX, CombinationCaptureY));
    ASSERT_TRUE(session.focus(dialog));
    for (const char* key : {"ctrl", "shift", "alt", "x"})
        ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, CombinationText, {"keydown", key}));
    ASSERT_TRUE(session.keys({"keyup", "x", "alt", "shift", "ctrl"}));
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));
    const QByteArray combinations = session.storedValue("CombSetting");
    ASSERT_EQ(combinations.size(), 52404);
    EXPECT_EQ(int32At(combinations, CombinationCountOffset), 1);
    // The left Ctrl, Shift and Alt, and X, as the keys' positions name them.
    EXPECT_EQ(combinations.left(4), QByteArray("\xA2\xA0\xA4\x58", 4));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(8, 0));

    dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, MacroSelectorX, SelectorY));
    ASSERT_TRUE(session.clickIn(dialog, MacroNewX, MacroNewY));
    ASSERT_TRUE(session.clickIn(dialog, FirstMacroX, FirstMacroY));
    ASSERT_TRUE(session.clickIn(dialog, RecordX, RecordY));
    ASSERT_TRUE(session.clickIn(dialog, AutoDelayX, AutoDelayY));
    ASSERT_TRUE(session.focus(dialog));
    ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, MacroEvents, {"keydown", "a"}));
    // The pause the macro is to measure: the press has been recorded, the release follows
    // no sooner than this.
    constexpr int PauseMs = 300;
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < PauseMs)
        QThread::msleep(10);  // the time passing is itself what the macro is to record
    ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, MacroEvents, {"keyup", "a"}));
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));

    const QByteArray macros = session.storedValue("MacroSetting");
    ASSERT_EQ(macros.size(), 130404);
    EXPECT_EQ(int32At(macros, MacroCountOffset), 1);
    EXPECT_EQ(int32At(macros, 0), 1);                                 // auto-delay
    EXPECT_EQ(int32At(macros, 12) & 0xFFFF, 2);                       // events
    EXPECT_EQ(macros.mid(16, 4), QByteArray("\x41\x00\x00\x00", 4));  // A pressed, then
    EXPECT_GE(int32At(macros, 20), PauseMs);                          // the pause,
    EXPECT_EQ(macros.mid(24, 8), QByteArray("\x41\x01\x00\x00\x00\x00\x00\x00", 8));  // released
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(4, 0));
}

TEST_F(KeySettingOnScreen, EnterLeavesItOpenAndACloseRequestClosesItBeforeTheMainWindow) {
    // Every window mapped and unmapped on the screen, in the X server's order (without the
    // copies a client sends itself when it withdraws a window).
    QProcess xev;
    xev.start(QStringLiteral("xev"), {"-root", "-event", "substructure"});
    ASSERT_TRUE(xev.waitForStarted());
    QString events;
    const auto eventsOf = [&](const char* kind) {
        events += QString::fromLatin1(xev.readAllStandardOutput());
        std::vector<QString> windows;
        const QRegularExpression notice(
            QStringLiteral("%1 event[^\\n]*synthetic NO[^\\n]*\\n\\s*event 0x[0-9a-f]+, "
                           "window (0x[0-9a-f]+)")
                .arg(QLatin1String(kind)));
        for (auto it = notice.globalMatch(events); it.hasNext();)
            windows.push_back(it.next().captured(1));
        return windows;
    };
    const auto hex = [](const QString& id) { return "0x" + QString::number(id.toULong(), 16); };
    // xev says nothing once it listens: a window of our own, mapped until xev has seen one,
    // tells when it does. Only then may the dialog come, or xev could miss it.
    const QString probeTitle = QStringLiteral("halda-xev-probe");
    bool listening = false;
    for (int attempt = 0; attempt < 60 && !listening; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("xmessage"),
                    {"-title", probeTitle, "-geometry", "-0-0", QStringLiteral("probe")});
        ASSERT_TRUE(probe.waitForStarted());
        ASSERT_FALSE(session.waitForWindow(probeTitle).isEmpty());
        listening = waitUntil([&] { return !eventsOf("MapNotify").empty(); }, 1000);
        probe.kill();
        probe.waitForFinished();
        ASSERT_TRUE(session.waitForNoWindow(probeTitle));
    }
    ASSERT_TRUE(listening);

    const QString dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto mapped = eventsOf("MapNotify");
            return std::find(mapped.begin(), mapped.end(), hex(dialog)) != mapped.end();
        },
        HaldaSession::WaitMs));
    const QByteArray keysBefore = session.storedValue("KeySetting");
    const int noticesBefore = logCount(session, "recv 0x601 ");

    // Enter, then a page switch: once the switch shows, Enter has been handled before it.
    ASSERT_TRUE(session.focus(dialog));
    ASSERT_TRUE(session.keys({"key", "Return"}));
    const QImage before = HaldaSession::windowImage(dialog);
    ASSERT_TRUE(session.clickIn(dialog, BaseSelectorX, SelectorY));
    ASSERT_FALSE(waitForChange(dialog, before.rect(), before).isNull());
    EXPECT_EQ(session.waitForWindow(DialogTitle), dialog);
    EXPECT_EQ(session.storedValue("KeySetting"), keysBefore);
    EXPECT_EQ(logCount(session, "recv 0x601 "), noticesBefore);

    // Another program asks the main window to close, through the window folder.
    ASSERT_EQ(session.companionControl({"--post-close"}), 0);
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto gone = eventsOf("UnmapNotify");
            return std::find(gone.begin(), gone.end(), hex(main)) != gone.end();
        },
        HaldaSession::WaitMs));
    std::vector<QString> order;
    for (const QString& window : eventsOf("UnmapNotify"))
        if (window == hex(dialog) || window == hex(main))
            order.push_back(window);
    EXPECT_EQ(order, (std::vector<QString>{hex(dialog), hex(main)}));
    EXPECT_EQ(session.storedValue("KeySetting"), keysBefore);
    xev.kill();
    xev.waitForFinished();
}

// Keys that would move a focused list (an arrow, a first letter) or the focus (Tab) are
// captured like any other while a capture runs, and land in the entry selected when it
// began: the list the user last clicked holds the keyboard focus all along.
TEST_F(KeySettingOnScreen, KeysTypedIntoACaptureMoveNoList) {
    QString dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, MacroSelectorX, SelectorY));
    ASSERT_TRUE(session.clickIn(dialog, MacroNewX, MacroNewY));
    ASSERT_TRUE(session.clickIn(dialog, MacroNewX, MacroNewY));
    ASSERT_TRUE(session.clickIn(dialog, FirstMacroX, FirstMacroY));
    ASSERT_TRUE(session.clickIn(dialog, RecordX, RecordY));
    ASSERT_TRUE(session.focus(dialog));
    // Each press and release is seen as a row of the event list before the next is typed.
    for (const char* key : {"x", "Down", "Tab"}) {
        ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, MacroEvents, {"keydown", key}));
        ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, MacroEvents, {"keyup", key}));
    }
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));

    const QByteArray macros = session.storedValue("MacroSetting");
    ASSERT_EQ(macros.size(), 130404);
    EXPECT_EQ(int32At(macros, MacroCountOffset), 2);
    ASSERT_EQ(int32At(macros, 12) & 0xFFFF, 6);
    const char recorded[] = {'\x58', 0, '\x58', 1, '\x28', 0, '\x28', 1, '\x09', 0, '\x09', 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(macros.at(16 + 8 * i), recorded[2 * i]) << i;
        EXPECT_EQ(macros.at(16 + 8 * i + 1), recorded[2 * i + 1]) << i;
    }
    EXPECT_EQ(int32At(macros, 1304 + 12) & 0xFFFF, 0);  // the second macro got nothing
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(4, 0));

    // Shift and C into the first of two combinations named "Combo 1" and "Combo 2": the C
    // would jump to the second.
    dialog = openForKeyA();
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, SingleCombSelectorX, SelectorY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationModeX, CombinationModeY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationNewX, CombinationNewY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationNewX, CombinationNewY));
    ASSERT_TRUE(session.clickIn(dialog, FirstCombinationX, FirstCombinationY));
    ASSERT_TRUE(session.clickIn(dialog, CombinationCaptureX, CombinationCaptureY));
    ASSERT_TRUE(session.focus(dialog));
    for (const char* key : {"shift", "c"})
        ASSERT_NO_FATAL_FAILURE(typeSeen(dialog, CombinationText, {"keydown", key}));
    ASSERT_TRUE(session.keys({"keyup", "c", "shift"}));
    ASSERT_NO_FATAL_FAILURE(confirm(dialog));
    const QByteArray combinations = session.storedValue("CombSetting");
    ASSERT_EQ(combinations.size(), 52404);
    EXPECT_EQ(int32At(combinations, CombinationCountOffset), 2);
    EXPECT_EQ(combinations.left(4), QByteArray("\xA0\x43\x00\x00", 4));
    EXPECT_EQ(combinations.mid(524, 4), QByteArray(4, '\0'));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(8, 0));
}
