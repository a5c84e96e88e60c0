/*
 * Builds the driver's Configuration snapshot from the three stored images. Macros become playable
 * step lists first, the combination image is decoded into a local table, and each key record is
 * then resolved into a KeyAction by its assignment type. fromImages reads the macro image before
 * the key records because resolve accepts a macro assignment only when its index names a macro
 * already built. Letter shortcuts go through a Letters table, which usLetters and layoutLetters
 * build, so Ctrl+C follows the layout in use.
 */
#include "driver/Configuration.h"

#include "driver/DriverKeys.h"
#include "model/CombTable.h"
#include "model/KeyTable.h"
#include "model/MacroTable.h"
#include "platform/KeyboardLayout.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace {

// The edit shortcuts by stored value: Ctrl with cut, copy, paste, select all, find, new,
// print, save, undo.
constexpr char EditLetters[] = {'x', 'c', 'v', 'a', 'f', 'n', 'p', 's', 'z'};

using KeyAction = Configuration::KeyAction;

// Zero codes, which come from keys with no evdev code, are skipped, and codes beyond MaxComboKeys
// are dropped. If nothing is left, the default Itself action is returned, so an unmappable
// assignment leaves the key its own function. For example {KEY_LEFTCTRL, 0} gives a one-key
// action, Ctrl alone.
KeyAction keys(std::initializer_list<int> codes) {
    KeyAction action;
    action.action = Configuration::Action::Keys;
    for (int code : codes) {
        if (code != 0 && action.keyCount < Configuration::MaxComboKeys)
            action.keys[action.keyCount++] = std::uint16_t(code);
    }
    if (action.keyCount == 0)
        return {};
    return action;
}

// c must be a lower-case a .. z; every caller here passes one.
int letter(const Configuration::Letters& letters, char c) {
    return letters[std::size_t(c - 'a')];
}

// Only values 9 .. 13 map to shortcuts; any other value leaves the key its own function. Lock and
// show desktop name a letter, so they follow the letter table.
KeyAction systemAction(int value, const Configuration::Letters& letters) {
    switch (value) {
        case 9:  // switch window
            return keys({KEY_LEFTALT, KEY_TAB});
        case 10:  // close window
            return keys({KEY_LEFTALT, KEY_F4});
        case 11:  // lock
            return keys({KEY_LEFTMETA, letter(letters, 'l')});
        case 12:  // run
            return keys({KEY_LEFTALT, KEY_F2});
        case 13:  // show desktop
            return keys({KEY_LEFTMETA, letter(letters, 'd')});
        default:
            return {};
    }
}

KeyAction combinationAction(const std::vector<tagCombKey>& combinations, int index) {
    // An index out of range leaves the key its own function. This includes any index into an empty
    // table, which is what a wrong-sized combination image gives.
    if (index < 0 || index >= int(combinations.size()))
        return {};
    KeyAction action;
    for (std::uint8_t key : combinations[std::size_t(index)].keys) {
        const int code = key ? KeyboardLayout::evdevCode(key) : 0;
        // Stored keys with no evdev code are dropped, and the remaining keys keep their order.
        if (code != 0)
            action.keys[action.keyCount++] = std::uint16_t(code);
    }
    if (action.keyCount == 0)
        return {};
    action.action = Configuration::Action::Keys;
    return action;
}

Configuration::Macro playable(const tagMacroInfo& macro) {
    Configuration::Macro out;
    // The loop count is used only when loopEnabled is exactly 1, clamped to 1 .. 200. For example,
    // a count of 0 plays once and 500 plays 200 times.
    out.repetitions = macro.loopEnabled == 1 ? std::clamp(macro.loopCount, 1, 200) : 1;
    out.steps.reserve(macro.eventCount);
    for (std::size_t i = 0; i < macro.eventCount; ++i) {
        const MacroEvent& event = macro.events[i];
        Configuration::MacroStep step;
        // A step with code 0 keeps its place so that its pause still counts.
        step.code = std::uint16_t(event.keyCode ? KeyboardLayout::evdevCode(event.keyCode) : 0);
        step.release = event.released != 0;
        step.pauseMs = std::max(0, event.delayMs);
        out.steps.push_back(step);
    }
    return out;
}

// value is the type's own index or code. Any unknown type or out-of-range value gives the default
// action, which is the key's own function.
KeyAction resolve(const KeyAssignment& assignment, const Configuration& configuration,
                  const std::vector<tagCombKey>& combinations,
                  const Configuration::Letters& letters) {
    const int value = assignment.value;
    switch (assignment.type) {
        case AssignSingleKey:
            // Only the low byte of value is the virtual-key code.
            return keys({KeyboardLayout::evdevCode(value & 0xFF)});
        case AssignCombination:
            return combinationAction(combinations, value);
        case AssignMedia:
            return keys({DriverKeys::mediaCode(value)});
        case AssignMouse:
            return keys({DriverKeys::mouseButton(value)});
        case AssignEdit:
            // value indexes EditLetters: for example, 1 gives Ctrl with the layout's c key.
            if (value >= 0 && value < int(std::size(EditLetters)))
                return keys({KEY_LEFTCTRL, letter(letters, EditLetters[value])});
            return {};
        case AssignSystem:
            return systemAction(value, letters);
        case AssignMacro:
            // The macros must already be in configuration when this runs, because the index is
            // checked against them.
            if (value >= 0 && value < int(configuration.macros.size())) {
                KeyAction action;
                action.action = Configuration::Action::Macro;
                action.macro = std::uint16_t(value);
                return action;
            }
            return {};
        default:
            // AssignNone, AssignDefault and the types no page writes.
            return {};
    }
}

}  // namespace

std::shared_ptr<const Configuration> Configuration::passThrough() {
    // Built once and shared, so every pass-through request gives the same pointer, and a pointer
    // comparison sees no change between them.
    static const std::shared_ptr<const Configuration> none = std::make_shared<Configuration>();
    return none;
}

std::shared_ptr<const Configuration> Configuration::fromImages(
    std::span<const std::uint8_t> keyImage, std::span<const std::uint8_t> macroImage,
    std::span<const std::uint8_t> combImage, const Letters& letters) {
    auto configuration = std::make_shared<Configuration>();
    // An image is used only at its exact size. A wrong-sized macro image gives no macros, a
    // wrong-sized combination image gives no combinations, and a wrong-sized key image leaves
    // every key its own function.
    if (macroImage.size() == std::size_t(MacroTable::ImageSize)) {
        for (const tagMacroInfo& macro :
             MacroTable::readImage(macroImage.first<MacroTable::ImageSize>()))
            configuration->macros.push_back(playable(macro));
    }
    std::vector<tagCombKey> combinations;
    if (combImage.size() == std::size_t(CombTable::ImageSize))
        combinations = CombTable::readImage(combImage.first<CombTable::ImageSize>());
    if (keyImage.size() == std::size_t(KeySettingImage::Size)) {
        // seen is indexed by the key code taken as an unsigned byte, the same 0 .. 255 range as
        // keys.
        std::array<bool, KeyCodes> seen{};
        const auto records = keyImage.first<KeySettingImage::Size>();
        for (int r = 0; r < KeySettingImage::KeyCount; ++r) {
            const KeyAssignment assignment = KeyTable::readRecord(records, r);
            const std::size_t code = std::uint8_t(assignment.keyCode);
            // As in the tool's table, the first record of a key code wins.
            if (seen[code])
                continue;
            seen[code] = true;
            configuration->keys[code] = resolve(assignment, *configuration, combinations, letters);
        }
    }
    return configuration;
}

Configuration::Letters Configuration::usLetters() {
    Letters letters{};
    for (int c = 0; c < 26; ++c)
        letters[std::size_t(c)] = std::uint16_t(KeyboardLayout::evdevCode('A' + c));
    return letters;
}

// Virtual keys are scanned in ascending order. The first key whose unshifted character is a given
// letter and that has an evdev code claims that letter.
Configuration::Letters Configuration::layoutLetters() {
    Letters letters = usLetters();
    std::array<bool, 26> found{};
    for (int virtualKey = 1; virtualKey < KeyCodes; ++virtualKey) {
        const char32_t character = KeyboardLayout::unshiftedCharacter(virtualKey);
        if (character < U'a' || character > U'z')
            continue;
        const std::size_t at = std::size_t(character - U'a');
        const int code = KeyboardLayout::evdevCode(virtualKey);
        if (!found[at] && code != 0) {
            letters[at] = std::uint16_t(code);
            found[at] = true;
        }
    }
    return letters;
}
