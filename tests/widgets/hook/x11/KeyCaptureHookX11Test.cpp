// The real KBGetKey.so with keys typed on an X server: the native key codes, and each key
// delivered once, as they come from X11 through all of Qt's key handling.
#include "widgets/hook/CaptureWindow.h"

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

TEST(KeyCaptureHookOnX11, TypedKeysArriveOnceEachWithTheCodesOfTheirPositions) {
    installKeyCaptureLibrary();
    KeyCaptureLibrary library;
    ASSERT_TRUE(library.isLoaded());
    library.SetHookStatus(0);
    library.installhook(0);
    CaptureWindow window;
    library.setwindowhwnd(window.handle());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Keys typed while the status is 0 are not reported, even once it is 1 again.
    ASSERT_TRUE(xdotool({"key", "b"}));
    ASSERT_TRUE(waitUntil([&] { return window.handled.size() == 2; }));
    library.SetHookStatus(1);
    // xdotool types a right-hand modifier together with the left one, so only the left ones
    // are typed here. KP_End is keypad 1 with NumLock off: still the keypad key's own code.
    ASSERT_TRUE(xdotool({"key", "a", "Shift_L", "Control_L", "Alt_L", "Super_L", "Menu", "KP_End",
                         "F5", "Return"}));
    const std::uint64_t codes[] = {65, 160, 162, 164, 91, 93, 97, 116, 13};
    std::vector<std::pair<std::uint64_t, std::int64_t>> expected;
    for (const std::uint64_t code : codes) {
        expected.push_back(pressed(code));
        expected.push_back(released(code));
    }
    ASSERT_TRUE(waitUntil(
        [&] { return window.messages(KeyCaptureLibrary::KeyMessage).size() >= expected.size(); },
        10000));
    EXPECT_EQ(window.keyMessages(), expected);
    // They were the capture's alone: the window saw only the b typed before.
    EXPECT_EQ(window.handled.size(), 2u);
    EXPECT_TRUE(window.swallowed.empty());

    library.SetHookStatus(0);
    library.removehook();
}

// The X server repeats a held key; Qt marks only some of those repeats as such. Held through
// several repeats, the key is still one press and one release.
TEST(KeyCaptureHookOnX11, AHeldKeyIsOnePressAndOneRelease) {
    installKeyCaptureLibrary();
    KeyCaptureLibrary library;
    ASSERT_TRUE(library.isLoaded());
    library.SetHookStatus(0);
    library.installhook(0);
    CaptureWindow window;
    library.setwindowhwnd(window.handle());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Counts the presses and releases the window gets before the library sees them, and ends
    // a loop once the server has repeated the key a few times. The loop waits for the X server
    // as the tool's own does, taking each event the moment it comes.
    struct KeyCounter : QObject {
        int presses = 0;
        int releases = 0;
        QEventLoop loop;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if (receiver->isWindowType() && event->type() == QEvent::KeyRelease)
                ++releases;
            if (receiver->isWindowType() && event->type() == QEvent::KeyPress && ++presses >= 8)
                loop.quit();
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    library.SetHookStatus(1);
    ASSERT_TRUE(xdotool({"keydown", "a"}));
    QTimer::singleShot(10000, &counter.loop, &QEventLoop::quit);
    counter.loop.exec();
    const bool repeated = counter.presses >= 8;
    // Whether Qt marks a release of a repeat as such depends on how soon the press after it
    // comes; the library has the server send repeats without releases, so none is there to
    // be mistaken.
    EXPECT_EQ(counter.releases, 0);
    ASSERT_TRUE(xdotool({"keyup", "a"}));
    ASSERT_TRUE(repeated);
    // Once B is here, everything of A is too.
    ASSERT_TRUE(xdotool({"key", "b"}));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto keys = window.messages(KeyCaptureLibrary::KeyMessage);
            return !keys.empty() && keys.back().wParam == 66 &&
                   keys.back().lParam == KeyCaptureLibrary::ReleasedFlag;
        },
        10000));
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(window.keyMessages(), (std::vector<std::pair<std::uint64_t, std::int64_t>>{
                                        pressed(65), released(65), pressed(66), released(66)}));

    library.SetHookStatus(0);
    library.removehook();
}

}  // namespace
