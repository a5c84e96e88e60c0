/*
 * Tests ToolLink, the driver's side of the link with the configuration tool. Once published,
 * ToolLink holds the window that Companion::findWindow returns. It turns the messages sent there
 * into its reloadRequested and restoreRequested signals and records the report rate, logging one
 * info message about the firmware. Only one link can publish at a time. After the tool registers
 * its main window, tellProfileInForce sends that window LoadProfile; MainWindow stands in for it
 * and records each message it gets along with its lParam.
 */
#include "driver/ToolLink.h"

#include "store/Companion.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {
// The tool's main window as the driver reaches it: published under its handle.
class MainWindow : public MessageReceiver {
public:
    // Published under the same "hwnd-" name the tool uses, so the link can reach it.
    MainWindow() {
        handle = Messages::registerWindow(this, QStringLiteral("main"));
        Messages::publishWindow(handle,
                                {QStringLiteral("hwnd-%1").arg(handle, 8, 16, QLatin1Char('0'))},
                                OutsideMessages::any());
    }
    ~MainWindow() override { Messages::unregisterWindow(handle); }
    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t,
                                std::int64_t lParam) override {
        received.push_back({message, lParam});
        return 0;
    }
    WindowHandle handle = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> received;
};
}  // namespace

// sendMessage is synchronous, so every count can be checked right after it. AboutToWrite answers 0
// and emits nothing, SettingsWritten emits one reload and Restore one restore. RateChanged stores
// its wParam code as it is, and an unknown message changes nothing.
TEST(ToolLink, TurnsTheToolsMessagesIntoRequestsAndAnswersEachAtOnce) {
    ToolLink link;
    ASSERT_TRUE(link.publish());
    QSignalSpy reloads(&link, &ToolLink::reloadRequested);
    QSignalSpy restores(&link, &ToolLink::restoreRequested);
    const WindowHandle window = Companion::findWindow();
    ASSERT_NE(window, 0u);

    EXPECT_EQ(Messages::sendMessage(window, Companion::AboutToWrite, 0, 0), 0);
    EXPECT_EQ(reloads.count() + restores.count(), 0) << "0x654 keeps the configuration";
    Messages::sendMessage(window, Companion::SettingsWritten, 0, 1);
    EXPECT_EQ(reloads.count(), 1);
    Messages::sendMessage(window, Companion::Restore, 0, 0);
    EXPECT_EQ(restores.count(), 1);
    Messages::sendMessage(window, Companion::RateChanged, 1, 0);
    EXPECT_EQ(link.reportRate(), 1u);
    Messages::sendMessage(window, 0x7777, 1, 2);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(restores.count(), 1);
}

namespace {
// Kept at file scope because a QtMessageHandler is a plain function and can hold no state of its
// own.
std::vector<QString> infoMessages;
void keepInfo(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtInfoMsg)
        infoMessages.push_back(text);
}
}  // namespace

// Calls receiveMessage directly, so no publish is needed. After codes 2 and 8 the rate is 8, and
// exactly one info message was logged for both changes.
TEST(ToolLink, RecordsTheReportRateAndSaysOnceThatTheKeyboardKeepsItsOwn) {
    ToolLink link;
    infoMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepInfo);
    link.receiveMessage(Companion::RateChanged, 2, 0);
    link.receiveMessage(Companion::RateChanged, 8, 0);
    // The previous handler is put back before any assertion, so that failures are logged as usual.
    qInstallMessageHandler(previous);
    EXPECT_EQ(link.reportRate(), 8u);
    ASSERT_EQ(infoMessages.size(), 1u);
    EXPECT_TRUE(infoMessages[0].contains(QStringLiteral("firmware")));
}

// The first link still holds the window, so the second publish must fail.
TEST(ToolLink, ASecondLinkCannotTakeTheWindow) {
    ToolLink first;
    ASSERT_TRUE(first.publish());
    ToolLink second;
    EXPECT_FALSE(second.publish());
}

// The profile told before RegisterWindow must reach nobody; the one told after it arrives as
// LoadProfile with lParam 4.
TEST(ToolLink, TellsTheRegisteredMainWindowWhichProfileIsInForce) {
    ToolLink link;
    ASSERT_TRUE(link.publish());
    MainWindow main;
    // Before the tool registers, nobody is told.
    link.tellProfileInForce(2);
    link.receiveMessage(Companion::RegisterWindow, main.handle, 0);
    link.tellProfileInForce(4);
    // Delivery to MainWindow is asynchronous, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !main.received.empty(); }));
    // Handles any messages still pending, so that the size check proves the earlier profile 2 was
    // never delivered.
    QCoreApplication::processEvents();
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0],
              (std::pair<std::uint32_t, std::int64_t>{Companion::LoadProfile, 4}));
}
