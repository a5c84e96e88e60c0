/*
 * Runs the demo driver as its own process and plays the part of Halda against it. The test finds
 * the driver's window through Companion::findWindow and registers a HaldaWindow with it by posting
 * RegisterWindow with that window's handle. It waits for the driver's first line before sending it
 * notices, then compares everything the driver has printed on its standard output. DemoDriver
 * keeps the output it has read so far, because each read of the process's output returns only what
 * is new. A second driver started next to a running one must end at once with code 0, and the
 * first must end when Halda's window closes.
 */
#include "platform/Messages.h"
#include "store/Companion.h"

#include "support/QtPrinting.h"
#include "support/WaitUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
// The bound passed to every waitUntil in this file, so that a driver that never answers fails the
// test instead of hanging it.
constexpr int Patience = 10000;

// The name a window is published under: its handle as eight zero-padded lowercase hex digits, so
// handle 0x2a gives "hwnd-0000002a".
QString handleName(WindowHandle window) {
    return QStringLiteral("hwnd-%1").arg(window, 8, 16, QLatin1Char('0'));
}

// Halda's main window as the driver meets it: published under its handle, which it tells the
// driver by registering.
struct HaldaWindow : MessageReceiver {
    // The handle is needed to publish the window, so registering has to come first.
    HaldaWindow() : handle(Messages::registerWindow(this, QStringLiteral("Halda"))) {
        Messages::publishWindow(handle, {handleName(handle)}, OutsideMessages::any());
    }
    // Unregisters the window when the test ends, whether or not the test already closed it.
    ~HaldaWindow() override { close(); }
    // The driver's answers play no part in these tests, so every message gets 0.
    std::int64_t receiveMessage(std::uint32_t, std::uint64_t, std::int64_t) override { return 0; }
    void close() {
        Messages::unregisterWindow(handle);
        handle = 0;
    }
    WindowHandle handle;
};

class DemoDriver {
public:
    // Kills the process and waits for it, so that a driver still running cannot outlive its test.
    ~DemoDriver() {
        process_.kill();
        process_.waitForFinished();
    }

    // Starts the driver and waits for its window.
    WindowHandle start() {
        // Started with no arguments; its output is collected through lines().
        process_.start(QStringLiteral(HALDA_DEMO_DRIVER), {});
        WindowHandle window = 0;
        // The predicate stores each handle it finds, so start() returns the handle that ended the
        // wait, or 0 if none appeared within Patience.
        waitUntil([&] { return (window = Companion::findWindow()) != 0; }, Patience);
        return window;
    }

    bool waitForLines(int count) {
        // lines() reads again on every poll, so output that arrives during the wait is counted.
        return waitUntil([&] { return lines().size() >= count; }, Patience);
    }
    // Every line it has printed so far.
    QStringList lines() {
        // New bytes are appended to everything read before; SkipEmptyParts keeps a trailing
        // newline from counting as a line.
        output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return output_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // True only if the process stopped within Patience and did not crash; its exit code is checked
    // separately.
    bool waitForExit() {
        return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, Patience) &&
               process_.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return process_.exitCode(); }

private:
    QProcess process_;
    QString output_;
};
}  // namespace

// The registration is posted, so the test waits for the driver's first line before it sends any
// notices.
TEST(DemoDriver, SaysEachNoticeInPlainWordsOneLineEach) {
    DemoDriver driver;
    const WindowHandle window = driver.start();
    ASSERT_NE(window, 0u);
    HaldaWindow halda;
    Messages::postMessage(window, Companion::RegisterWindow, halda.handle, 0);
    ASSERT_TRUE(driver.waitForLines(1));

    struct Notice {
        std::uint32_t message;
        std::uint64_t wParam;
        std::int64_t lParam;
    };
    // Sent, so that they arrive in this order.
    const Notice notices[] = {
        {Companion::AboutToWrite, 0, 0},    {Companion::SettingsWritten, 0, 0},
        {Companion::SettingsWritten, 0, 1}, {Companion::SettingsWritten, 0, 7},
        {Companion::RateChanged, 1, 0},     {Companion::RateChanged, 2, 0},
        {Companion::RateChanged, 8, 0},     {Companion::RateChanged, 4, 0},
        {Companion::Restore, 0, 0},         {0x610, 3, -2},
    };
    for (const Notice& notice : notices)
        Messages::sendMessage(window, notice.message, notice.wParam, notice.lParam);

    // lParam 0, 1 and 7 of SettingsWritten give the plain line, the key-edit line and an unknown
    // detail. RateChanged codes 1, 2 and 8 give 1000, 500 and 125 Hz, and 4 is unknown. An unknown
    // message is printed in hex with both of its parameters.
    const QStringList expected = {
        "demo driver: Halda registered its window",
        "demo driver: about to write the settings",
        "demo driver: settings written",
        "demo driver: settings written after a key edit",
        "demo driver: settings written (with the unknown detail 7)",
        "demo driver: report rate changed to 1000 Hz",
        "demo driver: report rate changed to 500 Hz",
        "demo driver: report rate changed to 125 Hz",
        "demo driver: report rate changed to an unknown code (4)",
        "demo driver: restore to defaults",
        "demo driver: unknown message 0x610 (wParam 3, lParam -2)",
    };
    // Eleven lines: the registration line plus one line for each of the ten notices.
    ASSERT_TRUE(driver.waitForLines(int(expected.size())));
    EXPECT_EQ(driver.lines(), expected);
}

TEST(DemoDriver, ASecondStartEndsQuietlyAndTheFirstEndsWhenItsHaldaCloses) {
    DemoDriver first;
    const WindowHandle window = first.start();
    ASSERT_NE(window, 0u);
    HaldaWindow halda;
    Messages::postMessage(window, Companion::RegisterWindow, halda.handle, 0);
    ASSERT_TRUE(first.waitForLines(1));

    // start() returns as soon as findWindow finds the first driver's window, so the test waits for
    // this second driver to exit.
    DemoDriver second;
    second.start();
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.lines(), QStringList());
    EXPECT_TRUE(Messages::isWindow(window));

    // Unregistering Halda's window is what makes the first driver exit, after printing only its
    // registration line.
    halda.close();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.lines().size(), 1);
}
