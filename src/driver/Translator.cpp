#include "driver/Translator.h"

#include "driver/Configuration.h"
#include "driver/DriverKeys.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

// How keys stay accounted for:
// - Every code of the virtual device has a count of holders: keys of the keyboard whose press
//   sent it, and playing macros. It goes down on the first holder and up with the last, so a
//   Ctrl that a combination shares with a Ctrl the user holds stays down until both let go,
//   and no code is ever released that was not pressed.
// - A key's press remembers the codes it sent; its release lets go of exactly those, whatever
//   configuration is in force by then. A new configuration therefore leaves held keys alone.
// - A macro holds each code at most once; its release of a code it does not hold is skipped.
//   What it holds is let go at the end of each repetition, when it is stopped, and when the
//   configuration changes (its macro belongs to the old one).
// - releaseAll lets go of everything and forgets the keys that are down: their later releases
//   send nothing.
struct Translator::State {
    static constexpr int Codes = KEY_MAX + 1;

    struct Held {
        bool down = false;
        std::uint8_t count = 0;
        std::uint64_t order = 0;  // when it went down
        std::array<std::uint16_t, Configuration::MaxComboKeys> codes{};
    };

    struct Playing {
        std::shared_ptr<const Configuration> configuration;  // keeps the macro alive
        const Configuration::Macro* macro = nullptr;
        int startedBy = 0;  // the key whose press started it; its next press stops it
        std::uint64_t order = 0;
        std::size_t step = 0;
        int repetition = 0;
        DriverTime next = 0;
        std::vector<std::uint16_t> holds;  // in the order pressed
    };

    std::shared_ptr<const Configuration> configuration = Configuration::passThrough();
    std::array<Held, Codes> held{};
    std::array<std::uint16_t, Codes> holders{};
    std::vector<Playing> playing;
    std::uint64_t started = 0;
    std::uint64_t pressed = 0;

    void press(int code, OutputEvents& out) {
        if (holders[std::size_t(code)]++ == 0)
            out.push_back({EV_KEY, std::uint16_t(code), 1});
    }

    void release(int code, OutputEvents& out) {
        std::uint16_t& count = holders[std::size_t(code)];
        if (count == 0)
            return;
        if (--count == 0)
            out.push_back({EV_KEY, std::uint16_t(code), 0});
    }

    void letGo(Playing& macro, OutputEvents& out) {
        for (auto code = macro.holds.rbegin(); code != macro.holds.rend(); ++code)
            release(*code, out);
        macro.holds.clear();
    }

    void stopMacros(OutputEvents& out) {
        for (Playing& macro : playing)
            letGo(macro, out);
        playing.clear();
    }

    // One event of a macro, or the end of a repetition; false once the macro has ended.
    bool advance(Playing& macro, OutputEvents& out) {
        const auto& steps = macro.macro->steps;
        if (macro.step < steps.size()) {
            const Configuration::MacroStep& step = steps[macro.step++];
            macro.next += step.pauseMs;
            if (step.code == 0)
                return true;
            const auto at = std::find(macro.holds.begin(), macro.holds.end(), step.code);
            if (!step.release && at == macro.holds.end()) {
                macro.holds.push_back(step.code);
                press(step.code, out);
            } else if (step.release && at != macro.holds.end()) {
                macro.holds.erase(at);
                release(step.code, out);
            }
            return true;
        }
        letGo(macro, out);
        macro.step = 0;
        return ++macro.repetition < macro.macro->repetitions;
    }

    void runDue(DriverTime now, OutputEvents& out) {
        for (;;) {
            auto due = playing.end();
            for (auto it = playing.begin(); it != playing.end(); ++it) {
                if (it->next <= now && (due == playing.end() || it->next < due->next ||
                                        (it->next == due->next && it->order < due->order)))
                    due = it;
            }
            if (due == playing.end())
                return;
            if (!advance(*due, out))
                playing.erase(due);
        }
    }

    void pressKey(int code, DriverTime now, OutputEvents& out) {
        Held& key = held[std::size_t(code)];
        // A second press without a release between (never from the kernel) changes nothing,
        // so nothing is held twice.
        if (key.down)
            return;
        key = {};
        key.down = true;
        key.order = ++pressed;
        const int virtualKey = DriverKeys::virtualKey(code);
        const Configuration::KeyAction* action =
            virtualKey ? &configuration->action(virtualKey) : nullptr;
        if (!action || action->action == Configuration::Action::Itself) {
            key.codes[key.count++] = std::uint16_t(code);
            press(code, out);
            return;
        }
        if (action->action == Configuration::Action::Keys) {
            for (int i = 0; i < action->keyCount; ++i) {
                key.codes[key.count++] = action->keys[std::size_t(i)];
                press(action->keys[std::size_t(i)], out);
            }
            return;
        }
        const auto running = std::find_if(playing.begin(), playing.end(),
                                          [&](const Playing& p) { return p.startedBy == code; });
        if (running != playing.end()) {
            letGo(*running, out);
            playing.erase(running);
            return;
        }
        Playing macro;
        macro.configuration = configuration;
        macro.macro = &configuration->macros[action->macro];
        macro.startedBy = code;
        macro.order = started++;
        macro.next = now;
        playing.push_back(std::move(macro));
        runDue(now, out);
    }

    void releaseKey(int code, OutputEvents& out) {
        Held& key = held[std::size_t(code)];
        if (!key.down)
            return;
        for (int i = key.count - 1; i >= 0; --i)
            release(key.codes[std::size_t(i)], out);
        key = {};
    }
};

Translator::Translator() : state_(std::make_unique<State>()) {}

Translator::~Translator() = default;

OutputEvents Translator::key(int evdevCode, int value, DriverTime now) {
    OutputEvents out;
    // Whatever a macro had due comes out first, so the output keeps the order of time.
    state_->runDue(now, out);
    if (evdevCode <= 0 || evdevCode >= State::Codes)
        return out;
    if (value == 1)
        state_->pressKey(evdevCode, now, out);
    else if (value == 0)
        state_->releaseKey(evdevCode, out);
    return out;
}

OutputEvents Translator::expire(DriverTime now) {
    OutputEvents out;
    state_->runDue(now, out);
    return out;
}

std::optional<DriverTime> Translator::nextDeadline() const {
    std::optional<DriverTime> next;
    for (const State::Playing& macro : state_->playing) {
        if (!next || macro.next < *next)
            next = macro.next;
    }
    return next;
}

OutputEvents Translator::setConfiguration(std::shared_ptr<const Configuration> configuration,
                                          DriverTime now) {
    OutputEvents out;
    state_->runDue(now, out);
    state_->stopMacros(out);
    state_->configuration = configuration ? std::move(configuration) : Configuration::passThrough();
    return out;
}

OutputEvents Translator::releaseAll(DriverTime now) {
    OutputEvents out;
    state_->runDue(now, out);
    state_->stopMacros(out);
    // The keys held let go in the reverse order of their presses, as fingers would.
    std::vector<std::pair<std::uint64_t, int>> down;
    for (int code = 1; code < State::Codes; ++code) {
        if (state_->held[std::size_t(code)].down)
            down.emplace_back(state_->held[std::size_t(code)].order, code);
    }
    std::sort(down.rbegin(), down.rend());
    for (const auto& [order, code] : down)
        state_->releaseKey(code, out);
    // Nothing is left held by now; this only makes sure the device agrees.
    for (int code = 1; code < State::Codes; ++code) {
        if (state_->holders[std::size_t(code)] != 0) {
            state_->holders[std::size_t(code)] = 0;
            out.push_back({EV_KEY, std::uint16_t(code), 0});
        }
    }
    return out;
}

std::vector<int> Translator::outputKeyCodes() {
    return DriverKeys::outputKeyCodes();
}
