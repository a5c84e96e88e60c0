#pragma once

#include <cstdint>
#include <vector>

// The evdev codes the driver sends for the functions that are not keys of the keyboard, and
// the key-code conversions on its path, each resolved into a table once.
namespace DriverKeys {

// The media, browser and launch functions by stored value 0 .. 17, in the media page's order:
// media player, play/pause, stop, previous, next, volume down, volume up, mute, browser back,
// forward, stop, refresh, favourites, search, mail, home page, file manager, calculator.
// 0 for a value no page offers.
int mediaCode(int value);
// The mouse buttons by stored value: 1 left, 2 right, 4 middle, 16 back, 8 forward; 0 for
// any other value.
int mouseButton(int value);

// KeyboardLayout::virtualKey, by table: the driver asks it for every key event.
int virtualKey(int evdevCode);

// Every key code the virtual device may send: the keyboard keys the kernel names outside the
// ranges that would make desktops take the device for a joystick or a tablet, and the five
// mouse buttons.
std::vector<int> outputKeyCodes();

}  // namespace DriverKeys
