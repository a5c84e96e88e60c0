#include "driver/Configuration.h"
#include "driver/DriverKeys.h"
#include "driver/Translator.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "platform/KeyboardLayout.h"
#include "platform/LittleEndian.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// What a key's press sends under the edit or system function with that value.
OutputEvents pressWith(std::int32_t type, std::int32_t value,
                       const Configuration::Letters& letters) {
    KeySettingImage keys;
    keys.bytes[0] = std::uint8_t(KeyboardLayout::virtualKey(KEY_F1));
    le::writeI32(keys.bytes, 4, type);
    le::writeI32(keys.bytes, 8, value);
    const std::vector<std::uint8_t> empty(200000, 0);
    Translator translator;
    translator.setConfiguration(
        Configuration::fromImages(keys.bytes, std::span(empty).first(130404),
                                  std::span(empty).first(52404), letters),
        0);
    return translator.key(KEY_F1, 1, 0);
}

// Shortcuts name letters: on a layout where the letters lie elsewhere, Ctrl+A must still
// select all, so it is sent on the key that gives "a" there.
TEST(DriverConfiguration, ShortcutsFollowTheLettersOfTheLayout) {
    KeyboardLayout::setLayout(QStringLiteral("fr"));
    const Configuration::Letters azerty = Configuration::layoutLetters();
    KeyboardLayout::setLayout(QStringLiteral("us"));

    const OutputEvents selectAll = pressWith(AssignEdit, 3, azerty);
    ASSERT_EQ(selectAll.size(), 2u);
    EXPECT_EQ(selectAll[0].code, KEY_LEFTCTRL);
    EXPECT_EQ(selectAll[1].code, KEY_Q);
    const OutputEvents undo = pressWith(AssignEdit, 8, azerty);
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[1].code, KEY_W);
    // A letter in the same place on both stays there.
    const OutputEvents lock = pressWith(AssignSystem, 11, azerty);
    ASSERT_EQ(lock.size(), 2u);
    EXPECT_EQ(lock[0].code, KEY_LEFTMETA);
    EXPECT_EQ(lock[1].code, KEY_L);

    EXPECT_EQ(pressWith(AssignEdit, 3, Configuration::usLetters())[1].code, KEY_A);
}

}  // namespace

namespace {

// The virtual device can send everything the translation sends, and declares nothing that
// would make desktops take it for a joystick, a tablet or a touch screen.
TEST(DriverConfiguration, TheVirtualDeviceDeclaresEveryCodeSent) {
    const std::vector<int> codes = Translator::outputKeyCodes();
    const std::set<int> declared(codes.begin(), codes.end());
    std::vector<int> sent = {KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTMETA, KEY_TAB,  KEY_F2,   KEY_F4,
                             BTN_LEFT,     BTN_RIGHT,   BTN_MIDDLE,   BTN_SIDE, BTN_EXTRA};
    for (int value = 0; value < 18; ++value)
        sent.push_back(DriverKeys::mediaCode(value));
    for (int virtualKey = 1; virtualKey < 256; ++virtualKey) {
        if (const int code = KeyboardLayout::evdevCode(virtualKey))
            sent.push_back(code);
    }
    for (int code : sent)
        EXPECT_TRUE(declared.contains(code)) << code;
    for (int code : declared) {
        EXPECT_FALSE(code >= BTN_JOYSTICK && code < KEY_OK) << code;
        EXPECT_LT(code, BTN_TRIGGER_HAPPY) << code;
    }
}

}  // namespace
