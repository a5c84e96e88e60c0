/*
 * Checks three parts of the driver's device handling against the kernel's input codes. The first
 * is KeyboardFinder's test of a HID identity string, which decides which keyboards are taken. The
 * second is that the key set OutputDevice declares holds every code Translator can emit, plus the
 * mouse buttons, but none of the buttons that mark joysticks, gamepads, tablets or touch devices.
 * The third is OutputDevice::encode, which turns key events into input_event records.
 */
#include "driver/KeyboardFinder.h"
#include "driver/OutputDevice.h"
#include "driver/Translator.h"

#include <gtest/gtest.h>

#include <linux/input.h>

#include <algorithm>

// Identities take the form bus:vendor:product. Case and bus do not matter, a vendor and a product
// are accepted only as a pair, and a vendor field longer than 16 bits or a string that is short or
// malformed is refused.
TEST(KeyboardFinder, AcceptsTheTwoKeyboardsByTheirHidIdentity) {
    const struct {
        const char* hidId;
        bool accepted;
    } cases[] = {
        {"0003:00001C7E:00003B61", true},
        {"0003:00002F3A:00006E12", true},
        {"0003:00001c7e:00003b61", true},   // udev's case does not matter
        {"0005:00001C7E:00003B61", true},   // nor the bus
        {"0003:00001C7E:00006E12", false},  // the vendor of one, the product of the other
        {"0003:00001C7E:00000001", false},
        {"0003:0000046D:0000C31C", false},
        {"0003:00011C7E:00003B61", false},  // no vendor number has more than 16 bits
        {"0003:00001C7E", false},
        {"", false},
        {"junk", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardFinder::isAcceptedHidId(c.hidId), c.accepted) << c.hidId;
}

// binary_search requires keyCodes() to come back sorted in ascending order.
TEST(OutputDevice, CarriesEveryTranslatedKeyAndNoButtonsThatWouldMakeItAJoystickOrTablet) {
    const std::vector<int> codes = OutputDevice::keyCodes();
    const auto carries = [&](int code) {
        return std::binary_search(codes.begin(), codes.end(), code);
    };
    for (int code : Translator::outputKeyCodes())
        EXPECT_TRUE(carries(code)) << code;
    for (int code : {KEY_ESC, KEY_A, KEY_LEFTMETA, KEY_F24, KEY_PLAYPAUSE, KEY_CALC, KEY_MEDIA,
                     BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA})
        EXPECT_TRUE(carries(code)) << code;
    // As the test name says, these would make the device look like a joystick or tablet; 0 is no
    // key at all.
    for (int code : {0, BTN_0, BTN_FORWARD, BTN_TASK, BTN_JOYSTICK, BTN_TRIGGER, BTN_GAMEPAD,
                     BTN_TOOL_PEN, BTN_TOUCH, BTN_TRIGGER_HAPPY})
        EXPECT_FALSE(carries(code)) << code;
}

// Ctrl then C gives four records, because each key event is followed by its own EV_SYN/SYN_REPORT,
// so every press is reported on its own.
TEST(OutputDevice, FollowsEachEventWithItsOwnReport) {
    std::vector<input_event> out;
    OutputDevice::encode({{EV_KEY, KEY_LEFTCTRL, 1}, {EV_KEY, KEY_C, 1}}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].type, EV_KEY);
    EXPECT_EQ(out[0].code, KEY_LEFTCTRL);
    EXPECT_EQ(out[0].value, 1);
    EXPECT_EQ(out[1].type, EV_SYN);
    EXPECT_EQ(out[1].code, SYN_REPORT);
    EXPECT_EQ(out[2].code, KEY_C);
    EXPECT_EQ(out[3].type, EV_SYN);
}
