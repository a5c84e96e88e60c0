#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One configuration as the driver applies it, resolved once when it is built so that a key
// event only looks things up: for every virtual-key code what its key does, and the macros
// with their key codes already turned into evdev codes. Immutable once built; the driver swaps
// whole snapshots.
struct Configuration {
    static constexpr int KeyCodes = 256;
    static constexpr int MaxComboKeys = 4;

    enum class Action : std::uint8_t {
        Itself,  // the key sends its own code
        Keys,    // keys[0 .. keyCount-1] down in order while the key is down, up in reverse
        Macro,   // plays macros[macro]
    };

    struct KeyAction {
        Action action = Action::Itself;
        std::uint8_t keyCount = 0;
        std::uint16_t macro = 0;
        std::array<std::uint16_t, MaxComboKeys> keys{};
    };

    // One step of a macro: an evdev code (0 for a key that has no evdev code, which sends
    // nothing but keeps its pause), down or up, then the pause before the next step.
    struct MacroStep {
        std::uint16_t code = 0;
        bool release = false;
        std::int64_t pauseMs = 0;
    };

    struct Macro {
        std::vector<MacroStep> steps;
        int repetitions = 1;  // 1 .. 200
    };

    // The evdev code that gives each lower-case letter a .. z on the keyboard layout in use:
    // shortcuts such as Ctrl+C name a letter, not a key position.
    using Letters = std::array<std::uint16_t, 26>;

    std::array<KeyAction, KeyCodes> keys{};  // by virtual-key code
    std::vector<Macro> macros;

    // Every key its own function.
    static std::shared_ptr<const Configuration> passThrough();

    // From the three stored images (the registry values or a profile file's sections), decoded
    // by the model's own readers. The key image is 1104 bytes, the macro image 130404 and the
    // combination image 52404.
    static std::shared_ptr<const Configuration> fromImages(std::span<const std::uint8_t> keyImage,
                                                           std::span<const std::uint8_t> macroImage,
                                                           std::span<const std::uint8_t> combImage,
                                                           const Letters& letters = usLetters());

    // The letters where a US layout has them.
    static Letters usLetters();
    // The letters on the layout KeyboardLayout reads (the system's): each letter's key is the
    // one whose unshifted character it is; a letter no key gives keeps its US position.
    static Letters layoutLetters();

    const KeyAction& action(int virtualKey) const {
        return keys[std::size_t(std::uint8_t(virtualKey))];
    }
};
