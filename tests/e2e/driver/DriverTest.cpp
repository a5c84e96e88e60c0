// The real driver on a simulated machine: the Halda keyboard's node in, the recorded virtual
// device out, the stored values and the tool's messages as the tool gives them.
#include "e2e/driver/DriverProcess.h"
#include "e2e/driver/FakeLogin.h"
#include "e2e/driver/SimulatedDevices.h"

#include "model/KeyAssignment.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "store/Companion.h"
#include "store/ProfileFiles.h"
#include "store/ProfileImage.h"
#include "store/SettingsStore.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <linux/input.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

void PrintTo(const OutputEvent& event, std::ostream* out) {
    *out << "{type " << event.type << ", code " << event.code << ", value " << event.value << "}";
}

namespace {
constexpr int WaitMs = DriverProcess::WaitMs;

OutputEvent down(int code) {
    return {EV_KEY, std::uint16_t(code), 1};
}
OutputEvent up(int code) {
    return {EV_KEY, std::uint16_t(code), 0};
}

struct Stored {
    int virtualKey;
    AssignType type;
    int value;
};

void storeValue(const QString& name, const std::vector<std::uint8_t>& data) {
    std::optional<Registry> key = Registry::createKey(SettingsStore::KeyPath);
    ASSERT_TRUE(key && key->setValue(name, Registry::RegBinary, data));
}

// The stored values as the tool stores them: the key table (92 records, each key once; keys not
// named here keep their own function), no macros, and the combination at index 0 (up to four
// virtual-key codes), when there is one.
// One recorded key transition of a macro: its virtual-key code, a release or not, the pause
// after it.
struct MacroStep {
    std::uint8_t virtualKey;
    bool released;
    std::int32_t delayMs;
};

// The macro table with one macro, at index 0, played once.
std::vector<std::uint8_t> macroImage(const std::vector<MacroStep>& steps) {
    std::vector<std::uint8_t> image(130404, 0);
    const std::int32_t header[3] = {0, 0, 1};  // no auto delay, no loop, once
    std::memcpy(image.data(), header, sizeof header);
    const std::uint16_t count = std::uint16_t(steps.size());
    std::memcpy(image.data() + 12, &count, sizeof count);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::uint8_t* slot = image.data() + 16 + i * 8;
        slot[0] = steps[i].virtualKey;
        slot[1] = steps[i].released ? 1 : 0;
        std::memcpy(slot + 4, &steps[i].delayMs, sizeof steps[i].delayMs);
    }
    const std::int32_t macros = 1;
    std::memcpy(image.data() + 130400, &macros, sizeof macros);
    return image;
}

void storeKeys(const std::vector<Stored>& keys, const std::vector<std::uint8_t>& combination = {},
               const std::vector<std::uint8_t>& macros = std::vector<std::uint8_t>(130404, 0)) {
    std::vector<std::uint8_t> image(92 * KeyAssignment::RecordSize, 0);
    std::vector<int> codes;
    for (const Stored& key : keys)
        codes.push_back(key.virtualKey);
    for (int code = 0x30; codes.size() < 92; ++code)
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::int32_t record[3] = {codes[i], AssignDefault, 0};
        for (const Stored& key : keys)
            if (key.virtualKey == codes[i]) {
                record[1] = key.type;
                record[2] = key.value;
            }
        std::memcpy(image.data() + i * KeyAssignment::RecordSize, record, sizeof record);
    }
    storeValue(QStringLiteral("KeySetting"), image);
    storeValue(QStringLiteral("MacroSetting"), macros);
    std::vector<std::uint8_t> combinations(52404, 0);
    if (!combination.empty()) {
        std::copy(combination.begin(), combination.end(), combinations.begin());
        const std::int32_t count = 1;
        std::memcpy(combinations.data() + 52400, &count, sizeof count);
    }
    storeValue(QStringLiteral("CombSetting"), combinations);
}

// Gives the key events, then a press and release of Escape, whose own function marks the end
// of what they sent; true when exactly the expected events came out before it.
::testing::AssertionResult sequenceGives(SimulatedDevices& devices,
                                         const std::vector<std::pair<int, int>>& keys,
                                         const OutputEvents& expected) {
    devices.clearOutput();
    for (const auto& [code, value] : keys)
        devices.key(code, value);
    devices.key(KEY_ESC, 1);
    devices.key(KEY_ESC, 0);
    waitUntil(
        [&] {
            const OutputEvents got = devices.output();
            return !got.empty() && got.back() == up(KEY_ESC);
        },
        WaitMs);
    OutputEvents all = expected;
    all.push_back(down(KEY_ESC));
    all.push_back(up(KEY_ESC));
    const OutputEvents got = devices.output();
    if (got == all)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the keys gave";
    for (const OutputEvent& event : got)
        failure << " " << ::testing::PrintToString(event);
    return failure;
}

::testing::AssertionResult tapGives(SimulatedDevices& devices, int code,
                                    const OutputEvents& expected) {
    return sequenceGives(devices, {{code, 1}, {code, 0}}, expected);
}

class DriverEndToEnd : public ::testing::Test {
protected:
    void startDriver() {
        ASSERT_TRUE(driver_.startAndWaitForWindow()) << driver_.errorOutput().toStdString();
        ASSERT_TRUE(waitUntil([&] { return devices_->grabbed(devices_->keyboardNode()); }, WaitMs))
            << driver_.errorOutput().toStdString();
    }

    // Made at the first test line that uses it, so a test can choose its options first.
    SimulatedDevices::Options options_;
    std::unique_ptr<SimulatedDevices> devices_ = nullptr;

    void SetUp() override { devices_ = std::make_unique<SimulatedDevices>(options_); }
    DriverProcess driver_;
};

// What the translation makes of the stored functions; these pass with the real translation
// and configuration source only.
using DriverTranslationEndToEnd = DriverEndToEnd;
}  // namespace

TEST_F(DriverEndToEnd, TakesOnlyTheHaldaKeyboardAndItsKeysSendThemselves) {
    // Good stored values, every key with its own function: nothing to say about them.
    storeKeys({});
    startDriver();
    EXPECT_TRUE(devices_->virtualDeviceExists());
    EXPECT_EQ(devices_->virtualDeviceName(), "Halda virtual keyboard");
    for (int code : {KEY_A, KEY_LEFTCTRL, KEY_PLAYPAUSE, KEY_VOLUMEUP, KEY_CALC, BTN_LEFT,
                     BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA})
        EXPECT_TRUE(devices_->virtualDeviceCarries(code)) << code;
    // No joystick or tablet buttons, which would make the desktop take it for one.
    EXPECT_FALSE(devices_->virtualDeviceCarries(BTN_TOUCH));
    EXPECT_FALSE(devices_->virtualDeviceCarries(BTN_TRIGGER));

    // The keyboard's own repeats are dropped: the virtual device repeats by itself.
    EXPECT_TRUE(sequenceGives(*devices_, {{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 2}, {KEY_A, 0}},
                              {down(KEY_A), up(KEY_A)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_PLAYPAUSE, {down(KEY_PLAYPAUSE), up(KEY_PLAYPAUSE)}));

    EXPECT_FALSE(devices_->everGrabbed(SimulatedDevices::OtherKeyboardNode));
    EXPECT_EQ(driver_.errorOutput(), QString()) << "keys are never told at the default level";
}

namespace {
class DriverWithAKeyDown : public DriverEndToEnd {
protected:
    DriverWithAKeyDown() { options_.keysDownAtStart = {KEY_A}; }
};
}  // namespace

TEST_F(DriverWithAKeyDown, TakesTheKeyboardOnlyOnceNoKeyIsDown) {
    ASSERT_TRUE(driver_.startAndWaitForWindow());
    ASSERT_TRUE(waitUntil([&] { return devices_->virtualDeviceExists(); }, WaitMs));
    // Another round trip: the start, with its look at the devices, is over by now.
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    EXPECT_FALSE(devices_->grabbed(devices_->keyboardNode()));

    // The release belongs to the desktop, which saw the press; only then the keys are taken.
    devices_->key(KEY_A, 0);
    ASSERT_TRUE(waitUntil([&] { return devices_->grabbed(devices_->keyboardNode()); }, WaitMs));
    EXPECT_TRUE(tapGives(*devices_, KEY_B, {down(KEY_B), up(KEY_B)}));
}

TEST_F(DriverEndToEnd, FindsTheKeyboardAgainAfterItWasUnpluggedAndPluggedIn) {
    startDriver();
    devices_->unplugKeyboard();
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    devices_->plugKeyboard();
    ASSERT_TRUE(waitUntil([&] { return devices_->grabbed(devices_->keyboardNode()); }, WaitMs))
        << driver_.errorOutput().toStdString();
    EXPECT_TRUE(tapGives(*devices_, KEY_C, {down(KEY_C), up(KEY_C)}));
}

TEST_F(DriverEndToEnd, TheKeyboardsWheelStillTurns) {
    startDriver();
    devices_->clearOutput();
    devices_->event(EV_REL, REL_WHEEL, -1);
    devices_->event(EV_MSC, MSC_SCAN, 0x70004);
    devices_->key(KEY_ESC, 1);
    devices_->key(KEY_ESC, 0);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 3; }, WaitMs));
    EXPECT_EQ(devices_->output(),
              (OutputEvents{{EV_REL, REL_WHEEL, -1}, down(KEY_ESC), up(KEY_ESC)}));
}

TEST_F(DriverEndToEnd, TheKeyboardsLightsFollowTheVirtualDevice) {
    startDriver();
    devices_->desktopSetsLed(LED_CAPSL, 1);
    devices_->desktopSetsLed(LED_CAPSL, 0);
    EXPECT_TRUE(waitUntil([&] { return devices_->keyboardLeds().size() >= 2; }, WaitMs));
    EXPECT_EQ(devices_->keyboardLeds(),
              (OutputEvents{{EV_LED, LED_CAPSL, 1}, {EV_LED, LED_CAPSL, 0}}));
}

namespace {
class DriverInASession : public DriverEndToEnd {
protected:
    void SetUp() override {
        DriverEndToEnd::SetUp();
        ASSERT_TRUE(login_.ready());
        startDriver();
        ASSERT_TRUE(waitUntil([&] { return login_.sessionWatched(); }, WaitMs));
    }
    bool grabbed() const { return devices_->grabbed(devices_->keyboardNode()); }

    FakeLogin login_;
};
}  // namespace

TEST_F(DriverInASession, LetsGoOfTheKeyboardWhileAsleepOrInactiveAndTakesItBack) {
    login_.prepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return !grabbed(); }, WaitMs));
    login_.prepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return grabbed(); }, WaitMs));
    EXPECT_TRUE(tapGives(*devices_, KEY_A, {down(KEY_A), up(KEY_A)}));

    login_.setActive(false);
    ASSERT_TRUE(waitUntil([&] { return !grabbed(); }, WaitMs));
    // Asleep while inactive: back only once both are over.
    login_.prepareForSleep(true);
    login_.setActive(true);
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    EXPECT_FALSE(grabbed());
    login_.prepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return grabbed(); }, WaitMs));
    EXPECT_TRUE(tapGives(*devices_, KEY_B, {down(KEY_B), up(KEY_B)}));
}

TEST_F(DriverEndToEnd, ASecondStartEndsAtOnceAndQuietly) {
    startDriver();
    DriverProcess second;
    second.process().start();
    ASSERT_TRUE(second.process().waitForFinished(WaitMs));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.errorOutput(), QString());
    EXPECT_TRUE(second.process().readAllStandardOutput().isEmpty());
    // The first one still serves.
    EXPECT_TRUE(tapGives(*devices_, KEY_D, {down(KEY_D), up(KEY_D)}));
}

TEST_F(DriverEndToEnd, EndsOnEachStopSignalAndRemovesTheVirtualDevice) {
    startDriver();
    EXPECT_EQ(driver_.terminate(), 0);
    EXPECT_FALSE(devices_->virtualDeviceExists());
    EXPECT_FALSE(devices_->grabbed(devices_->keyboardNode()));
}

TEST_F(DriverEndToEnd, VerboseShowsTheKeysItReadsAndSends) {
    DriverProcess verbose({QStringLiteral("--verbose")});
    ASSERT_TRUE(verbose.startAndWaitForWindow());
    ASSERT_TRUE(waitUntil([&] { return devices_->grabbed(devices_->keyboardNode()); }, WaitMs));
    devices_->key(KEY_Z, 1);
    devices_->key(KEY_Z, 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            return verbose.errorOutput().contains(QStringLiteral("key %1 up").arg(KEY_Z)) &&
                   verbose.errorOutput().contains(QStringLiteral("code %1 value 0").arg(KEY_Z));
        },
        WaitMs))
        << verbose.errorOutput().toStdString();
}

TEST(DriverWithoutAccess, SaysOnceWhatIsMissingAndKeepsServingTheTool) {
    SimulatedDevices::Options options;
    options.uinput = false;
    SimulatedDevices devices(options);
    DriverProcess driver;
    ASSERT_TRUE(driver.startAndWaitForWindow());
    ASSERT_TRUE(waitUntil(
        [&] { return driver.errorOutput().contains(QStringLiteral("/dev/uinput")); }, WaitMs));
    // The tool's messages are still answered, and looking again says nothing more.
    EXPECT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    EXPECT_TRUE(DriverProcess::send(Companion::SettingsWritten));
    devices.unplugKeyboard();
    devices.plugKeyboard();
    EXPECT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    const QString said = driver.errorOutput();
    EXPECT_EQ(said.count(QStringLiteral("/dev/uinput")), 1) << said.toStdString();
    // Without the virtual device a taken key would go nowhere.
    EXPECT_FALSE(devices.everGrabbed(devices.keyboardNode()));
    EXPECT_EQ(driver.terminate(), 0);
}

TEST_F(DriverTranslationEndToEnd, EachStoredFunctionComesOutOfTheVirtualDevice) {
    // Virtual-key codes of the letter keys are their upper-case ASCII codes.
    storeKeys({{'A', AssignSingleKey, 'B'},
               {'C', AssignCombination, 0},
               {'D', AssignMedia, 6},
               {'E', AssignMouse, 16},
               {'F', AssignEdit, 1},
               {'G', AssignSystem, 11},
               {'H', AssignNone, 0},
               {'I', AssignMedia, 18}},
              {0xA2, 0xA0, 'S'});  // left Ctrl, left Shift, S
    startDriver();

    EXPECT_TRUE(tapGives(*devices_, KEY_A, {down(KEY_B), up(KEY_B)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_C,
                         {down(KEY_LEFTCTRL), down(KEY_LEFTSHIFT), down(KEY_S), up(KEY_S),
                          up(KEY_LEFTSHIFT), up(KEY_LEFTCTRL)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_D, {down(KEY_VOLUMEUP), up(KEY_VOLUMEUP)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_E, {down(BTN_SIDE), up(BTN_SIDE)}));
    EXPECT_TRUE(
        tapGives(*devices_, KEY_F, {down(KEY_LEFTCTRL), down(KEY_C), up(KEY_C), up(KEY_LEFTCTRL)}));
    EXPECT_TRUE(
        tapGives(*devices_, KEY_G, {down(KEY_LEFTMETA), down(KEY_L), up(KEY_L), up(KEY_LEFTMETA)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_H, {down(KEY_H), up(KEY_H)}));
    EXPECT_TRUE(tapGives(*devices_, KEY_I, {down(KEY_I), up(KEY_I)}));
}

TEST_F(DriverTranslationEndToEnd, AReloadTakesEffectOnTheNextPress) {
    storeKeys({{'A', AssignSingleKey, 'B'}});
    startDriver();
    EXPECT_TRUE(tapGives(*devices_, KEY_A, {down(KEY_B), up(KEY_B)}));

    // Held across the reload: the release still undoes what the press sent.
    devices_->clearOutput();
    devices_->key(KEY_A, 1);
    ASSERT_TRUE(waitUntil([&] { return devices_->output() == OutputEvents{down(KEY_B)}; }, WaitMs));
    storeKeys({{'A', AssignMedia, 7}});
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    ASSERT_TRUE(DriverProcess::send(Companion::SettingsWritten));
    devices_->key(KEY_A, 0);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 2; }, WaitMs));
    EXPECT_EQ(devices_->output(), (OutputEvents{down(KEY_B), up(KEY_B)}));

    EXPECT_TRUE(tapGives(*devices_, KEY_A, {down(KEY_MUTE), up(KEY_MUTE)}));

    // A restore gives every key its own function until the next reload.
    ASSERT_TRUE(DriverProcess::post(Companion::Restore));
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    EXPECT_TRUE(tapGives(*devices_, KEY_A, {down(KEY_A), up(KEY_A)}));
}

TEST_F(DriverTranslationEndToEnd, AKeyHeldWhenTheKeyboardIsUnpluggedIsReleased) {
    storeKeys({{'C', AssignCombination, 0}}, {0xA4, 0x09});  // left Alt, Tab
    startDriver();
    devices_->clearOutput();
    devices_->key(KEY_C, 1);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 2; }, WaitMs));
    devices_->unplugKeyboard();
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 4; }, WaitMs));
    EXPECT_EQ(devices_->output(),
              (OutputEvents{down(KEY_LEFTALT), down(KEY_TAB), up(KEY_TAB), up(KEY_LEFTALT)}));
    // Plugged in again, the key works as stored.
    devices_->plugKeyboard();
    ASSERT_TRUE(waitUntil([&] { return devices_->grabbed(devices_->keyboardNode()); }, WaitMs));
    EXPECT_TRUE(tapGives(*devices_, KEY_C,
                         {down(KEY_LEFTALT), down(KEY_TAB), up(KEY_TAB), up(KEY_LEFTALT)}));
}

namespace {
using DriverTranslationInASession = DriverInASession;
}  // namespace

TEST_F(DriverTranslationInASession, AKeyHeldWhenTheMachineGoesToSleepIsReleased) {
    devices_->clearOutput();
    devices_->key(KEY_A, 1);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 1; }, WaitMs));
    login_.prepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return !grabbed(); }, WaitMs));
    EXPECT_EQ(devices_->output(), (OutputEvents{down(KEY_A), up(KEY_A)}));
    // The key is still down on waking: the keyboard is taken back once it is up, and its
    // release belongs to the desktop, which saw it.
    login_.prepareForSleep(false);
    ASSERT_TRUE(DriverProcess::send(Companion::AboutToWrite));
    EXPECT_FALSE(grabbed());
    devices_->key(KEY_A, 0);
    ASSERT_TRUE(waitUntil([&] { return grabbed(); }, WaitMs));
    EXPECT_EQ(devices_->output(), (OutputEvents{down(KEY_A), up(KEY_A)}));
}

TEST_F(DriverTranslationEndToEnd, AStoredMacroPlaysWithItsPauses) {
    storeKeys({{'M', AssignMacro, 0}}, {},
              macroImage({{'H', false, 40}, {'H', true, 80}, {'I', false, 0}, {'I', true, 0}}));
    startDriver();
    devices_->clearOutput();
    const std::int64_t pressed = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
    devices_->key(KEY_M, 1);
    devices_->key(KEY_M, 0);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 4; }, WaitMs));
    EXPECT_EQ(devices_->output(), (OutputEvents{down(KEY_H), up(KEY_H), down(KEY_I), up(KEY_I)}));
    // The pauses are kept by the clock: each event comes no sooner after the press than the
    // pauses before it add up to (the driver's clock counts whole milliseconds). How much later
    // a loaded machine makes them is the macro timing benchmark's business.
    const std::vector<std::int64_t> times = devices_->outputTimes();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_GE(times[1] - pressed, 40'000 - 1'000);
    EXPECT_GE(times[2] - pressed, 120'000 - 1'000);
}

namespace {
// The tool's main window, registered with the driver and published under its handle as the
// tool publishes it.
class ToolWindow : public MessageReceiver {
public:
    ToolWindow() {
        handle = Messages::registerWindow(this, QStringLiteral("tool"));
        Messages::publishWindow(handle,
                                {QStringLiteral("hwnd-%1").arg(handle, 8, 16, QLatin1Char('0'))},
                                {Companion::LoadProfile});
    }
    ~ToolWindow() override { Messages::unregisterWindow(handle); }
    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t,
                                std::int64_t lParam) override {
        if (message == Companion::LoadProfile)
            profiles.push_back(lParam);
        return 0;
    }
    WindowHandle handle = 0;
    std::vector<std::int64_t> profiles;
};

// A profile file for the index, listed in Profile.ini, in which the key A sends another key
// while the bound program runs.
void storeBoundProfile(int index, const QString& program, std::uint8_t aSends) {
    ProfileImage image;
    image.setName(QStringLiteral("game"));
    image.setProgramPath(program);
    image.setAutoSwitch(1);
    const std::int32_t record[3] = {'A', AssignSingleKey, aSends};
    std::memcpy(image.keySection().data(), record, sizeof record);
    QDir().mkpath(ProfileFiles::profileDirectory());
    const QString path = ProfileFiles::profileDirectory() + QStringLiteral("/game.pro");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image.toByteArray());
    file.close();
    IniFile(ProfileFiles::iniPath())
        .writeString(ProfileFiles::IniSection, ProfileFiles::iniKey(index), path);
}
}  // namespace

TEST(DriverTranslationWithProfiles, ABoundProgramsProfileTakesEffectWhileItRunsAndTheToolIsTold) {
    // The driver from an application folder of the test's own, where its profiles lie.
    const QString appDir = TempWorld::current().appDir();
    const QString built = QFileInfo(QStringLiteral(HALDA_DRIVER)).absolutePath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(HALDA_DRIVER), appDir + "Zelt_Setting"));
    ASSERT_TRUE(QFile::copy(built + "/libhalda_platform.so", appDir + "libhalda_platform.so"));
    const QString program = TempWorld::current().root() + "/game";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);

    storeKeys({{'A', AssignSingleKey, 'B'}});
    storeBoundProfile(2, program, 'C');
    SimulatedDevices devices;
    DriverProcess driver({}, appDir + "Zelt_Setting");
    ASSERT_TRUE(driver.startAndWaitForWindow());
    ASSERT_TRUE(waitUntil([&] { return devices.grabbed(devices.keyboardNode()); }, WaitMs));
    ToolWindow tool;
    ASSERT_TRUE(DriverProcess::post(Companion::RegisterWindow, tool.handle));
    EXPECT_TRUE(tapGives(devices, KEY_A, {down(KEY_B), up(KEY_B)}));

    QProcess game;
    game.start(program, {QStringLiteral("60")});
    ASSERT_TRUE(game.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !tool.profiles.empty(); }, WaitMs))
        << driver.errorOutput().toStdString();
    EXPECT_EQ(tool.profiles.front(), 2);
    EXPECT_TRUE(tapGives(devices, KEY_A, {down(KEY_C), up(KEY_C)}));

    game.kill();
    game.waitForFinished();
    EXPECT_TRUE(waitUntil(
        [&] {
            return tapGives(devices, KEY_A, {down(KEY_B), up(KEY_B)});
        },
        WaitMs));
}

TEST_F(DriverTranslationEndToEnd, AKeyHeldWhenTheDriverStopsIsReleased) {
    storeKeys({{'C', AssignCombination, 0}}, {0xA4, 0x09});  // left Alt, Tab
    startDriver();
    devices_->clearOutput();
    devices_->key(KEY_C, 1);
    ASSERT_TRUE(waitUntil([&] { return devices_->output().size() >= 2; }, WaitMs));
    EXPECT_EQ(driver_.terminate(), 0);
    EXPECT_EQ(devices_->output(),
              (OutputEvents{down(KEY_LEFTALT), down(KEY_TAB), up(KEY_TAB), up(KEY_LEFTALT)}));
}
