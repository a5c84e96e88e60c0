#include "driver/DriverKeys.h"

#include "platform/KeyboardLayout.h"

#include <linux/input-event-codes.h>

#include <array>
#include <iterator>

namespace {

// What the desktops' key maps give these codes: XF86AudioMedia, XF86AudioPlay, XF86AudioStop,
// XF86AudioPrev, XF86AudioNext, XF86AudioLowerVolume, XF86AudioRaiseVolume, XF86AudioMute,
// XF86Back, XF86Forward, Cancel (the code a keyboard's browser-stop key sends), XF86Reload,
// XF86Favorites, XF86Search, XF86Mail, XF86HomePage, XF86Explorer, XF86Calculator.
constexpr int MediaCodes[] = {
    KEY_MEDIA,     KEY_PLAYPAUSE, KEY_STOPCD, KEY_PREVIOUSSONG, KEY_NEXTSONG, KEY_VOLUMEDOWN,
    KEY_VOLUMEUP,  KEY_MUTE,      KEY_BACK,   KEY_FORWARD,      KEY_STOP,     KEY_REFRESH,
    KEY_BOOKMARKS, KEY_SEARCH,    KEY_MAIL,   KEY_HOMEPAGE,     KEY_FILE,     KEY_CALC,
};
static_assert(std::size(MediaCodes) == 18);

// Codes below this are the ones a keyboard's event node sends.
constexpr int EvdevKeyCodes = 0x300;

}  // namespace

int DriverKeys::mediaCode(int value) {
    if (value < 0 || value >= int(std::size(MediaCodes)))
        return 0;
    return MediaCodes[value];
}

int DriverKeys::mouseButton(int value) {
    switch (value) {
        case 1:
            return BTN_LEFT;
        case 2:
            return BTN_RIGHT;
        case 4:
            return BTN_MIDDLE;
        case 16:
            return BTN_SIDE;  // back, as browsers read button 8
        case 8:
            return BTN_EXTRA;  // forward, button 9
        default:
            return 0;
    }
}

int DriverKeys::virtualKey(int evdevCode) {
    static const std::array<std::uint8_t, EvdevKeyCodes> table = [] {
        std::array<std::uint8_t, EvdevKeyCodes> codes{};
        for (int code = 0; code < EvdevKeyCodes; ++code)
            codes[std::size_t(code)] = std::uint8_t(KeyboardLayout::virtualKey(code));
        return codes;
    }();
    if (evdevCode < 0 || evdevCode >= EvdevKeyCodes)
        return 0;
    return table[std::size_t(evdevCode)];
}

std::vector<int> DriverKeys::outputKeyCodes() {
    std::vector<int> codes;
    // KEY_ESC .. the last code of the classic keyboard range (KEY_MEDIA among them).
    for (int code = KEY_ESC; code < BTN_MISC; ++code)
        codes.push_back(code);
    for (int code = BTN_LEFT; code <= BTN_EXTRA; ++code)
        codes.push_back(code);
    // KEY_OK .. the keys before BTN_TRIGGER_HAPPY, without a gamepad's direction pad.
    for (int code = KEY_OK; code < BTN_TRIGGER_HAPPY; ++code) {
        if (code < BTN_DPAD_UP || code > BTN_DPAD_RIGHT)
            codes.push_back(code);
    }
    return codes;
}
