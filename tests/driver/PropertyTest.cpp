// Whatever happens, the virtual device never holds a key nobody holds: random presses and
// releases over random configurations, with reloads, restores and unplugs at random points.
#include "driver/CaseScript.h"
#include "driver/Configuration.h"
#include "driver/Translator.h"
#include "model/CombTable.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/LittleEndian.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// A few keys, so that presses, configurations and macros meet on the same codes.
constexpr int Keys[] = {KEY_A,       KEY_B,        KEY_C, KEY_LEFTCTRL, KEY_LEFTSHIFT,
                        KEY_LEFTALT, KEY_TAB,      KEY_X, KEY_F4,       KEY_KPENTER,
                        KEY_ENTER,   KEY_LEFTMETA, KEY_L, KEY_1,        KEY_PROG1};

// Drives one Translator on a simulated clock with random configurations, presses, releases,
// repeats, time steps, reloads, pass-throughs and releases of everything. Each output event is
// recorded with its time, and down_ tracks which codes the virtual device holds.
class Property {
public:
    explicit Property(unsigned seed) : random_(seed) {}

    // Uniform over 0 to below - 1, so below must be positive.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    int key() { return Keys[pick(int(std::size(Keys)))]; }
    int virtualKey() {
        // Now and then a code without a key, or none.
        const int roll = pick(20);
        if (roll == 0)
            return pick(256);
        return KeyboardLayout::virtualKey(key());
    }

    std::shared_ptr<const Configuration> configuration() {
        KeySettingImage keys;
        // Every record gets a random source key and one of 11 types, with values that include -1
        // and values past the usual range.
        for (int r = 0; r < KeySettingImage::KeyCount; ++r) {
            const std::size_t at = std::size_t(r) * KeyAssignment::RecordSize;
            keys.bytes[at] = std::uint8_t(virtualKey());
            const int type = pick(11);
            int value = 0;
            switch (type) {
                case AssignSingleKey:
                    value = virtualKey();
                    break;
                case AssignMedia:
                    // Media values run from -1 to 18.
                    value = pick(20) - 1;
                    break;
                case AssignMouse:
                    value = std::array{1, 2, 4, 8, 16, 10, 3}[std::size_t(pick(7))];
                    break;
                case AssignEdit:
                case AssignSystem:
                    value = pick(15);
                    break;
                default:
                    // Every other type gets a value from -1 to 4.
                    value = pick(6) - 1;
                    break;
            }
            le::writeI32(keys.bytes, at + 4, type);
            le::writeI32(keys.bytes, at + 8, value);
        }
        MacroTable macros;
        // Zero to four macros, each with a random loop flag, a loop count from -1 to 4 and up to
        // eleven events.
        for (int m = pick(5); m > 0; --m) {
            const int index = macros.AddMacro(QStringLiteral("m"));
            macros.SetLoopEnabled(index, pick(2));
            macros.SetLoopCount(index, pick(6) - 1);
            for (int e = pick(12); e > 0; --e) {
                macros.AppendEvent(index, std::uint8_t(virtualKey()), pick(2) == 1);
                // The record is read again after each append, so eventCount - 1 is the event just
                // added; its delay is 0 one time in four, otherwise from -2 to 37 ms.
                const tagMacroInfo record = *macros.RecordAt(index);
                macros.SetDelay(index, record.eventCount - 1, pick(4) == 0 ? 0 : pick(40) - 2);
            }
        }
        CombTable combinations;
        for (int c = pick(5); c > 0; --c) {
            const int index = combinations.AddCombination(QStringLiteral("c"));
            std::vector<std::uint8_t> codes;
            for (int k = pick(5); k > 0; --k)
                codes.push_back(std::uint8_t(virtualKey()));
            combinations.SetKeys(index, codes);
        }
        auto macroImage = std::make_unique<MacroTable::Image>();
        auto combImage = std::make_unique<CombTable::Image>();
        // The tables are saved to images and decoded by fromImages, so the configuration is built
        // from bytes.
        macros.SaveToImage(*macroImage);
        combinations.SaveToImage(*combImage);
        return Configuration::fromImages(keys.bytes, *macroImage, *combImage);
    }

    void record(const OutputEvents& events) {
        for (const OutputEvent& event : events) {
            output_.push_back({now_, event});
            // A value of 1 marks the code held; any other value frees it.
            if (event.value == 1)
                down_.insert(event.code);
            else
                down_.erase(event.code);
        }
    }

    // Time passes; the timer comes at the deadline or a little late, as on a busy machine.
    void advance(DriverTime by) {
        const DriverTime until = now_ + by;
        // Every deadline up to until is expired in order, each at the time the loop has reached.
        while (translator_.nextDeadline() && *translator_.nextDeadline() <= until) {
            // The clock moves to the deadline plus 0 to 2 ms, never past until and never
            // backwards; with now 10, deadline 12, until 13 and a pick of 2, it becomes 13.
            now_ = std::max(now_, std::min(until, *translator_.nextDeadline() + pick(3)));
            record(translator_.expire(now_));
        }
        now_ = until;
    }

    void run(int steps) {
        record(translator_.setConfiguration(configuration(), now_));
        // held is what the simulated user holds, kept apart from down_, which is what the device
        // holds.
        std::set<int> held;
        for (int step = 0; step < steps; ++step) {
            // 35 in 100 press, 35 release, 5 repeat with value 2, 15 let up to 59 ms pass, 5 load
            // a new configuration, 2 pass everything through and 3 let go of everything.
            const int roll = pick(100);
            if (roll < 35) {
                const int code = key();
                held.insert(code);
                record(translator_.key(code, 1, now_));
            } else if (roll < 70) {
                const int code = key();
                held.erase(code);
                record(translator_.key(code, 0, now_));
            } else if (roll < 75) {
                record(translator_.key(key(), 2, now_));
            } else if (roll < 90) {
                advance(pick(60));
            } else if (roll < 95) {
                record(translator_.setConfiguration(configuration(), now_));
            } else if (roll < 97) {
                record(translator_.setConfiguration(Configuration::passThrough(), now_));
            } else {
                record(translator_.releaseAll(now_));
                held.clear();
                ASSERT_TRUE(down_.empty()) << "after letting go of everything, at step " << step;
            }
            // With no key held and no macro pending, the device must hold nothing.
            if (held.empty() && !translator_.nextDeadline()) {
                ASSERT_TRUE(down_.empty()) << "no key held and no macro playing, at step " << step;
            }
        }
        // Keys still held are released, then time moves in 1000 ms steps until no deadline
        // remains, so playing macros end.
        for (int code : held)
            record(translator_.key(code, 0, now_));
        while (translator_.nextDeadline())
            advance(1000);
        EXPECT_TRUE(down_.empty()) << "everything let go and every macro ended";
        record(translator_.releaseAll(now_));
        EXPECT_TRUE(down_.empty());
    }

    const std::vector<CaseScript::Event>& output() const { return output_; }

private:
    std::mt19937 random_;
    Translator translator_;
    DriverTime now_ = 0;
    std::vector<CaseScript::Event> output_;
    std::set<int> down_;
};

TEST(DriverProperty, EveryKeyPressedIsReleasedOnceAndNoneThatWasNotPressed) {
    KeyboardLayout::setLayout(QStringLiteral("us"));
    // 300 seeds of 400 steps each, with the seed in every message so a failing run can be
    // repeated.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Property property(seed);
        property.run(400);
        // An ASSERT inside run only leaves run, so a fatal failure is checked here to stop at the
        // failing seed.
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed;
        ASSERT_EQ(CaseScript::checkPairs(property.output()).toStdString(), "") << "seed " << seed;
    }
}

// Damaged images of any content decode without crashing, and translate consistently.
TEST(DriverProperty, ImagesOfRandomBytesDecodeToSomethingPlayable) {
    // A fixed seed makes every round's bytes the same on each run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> keys(KeySettingImage::Size);
        std::vector<std::uint8_t> macros(MacroTable::ImageSize);
        std::vector<std::uint8_t> combinations(CombTable::ImageSize);
        for (auto* image : {&keys, &macros, &combinations})
            for (auto& b : *image)
                b = std::uint8_t(byte(random) < 200 ? 0 : byte(random));
        // Counts within the tables, so that records are read at all.
        le::writeI32(macros, MacroTable::CountOffset, round * 5);
        le::writeI32(combinations, CombTable::CountOffset, round * 5);
        const auto configuration = Configuration::fromImages(keys, macros, combinations);
        Translator translator;
        std::vector<CaseScript::Event> out;
        DriverTime now = 0;
        auto record = [&](const OutputEvents& events) {
            for (const OutputEvent& event : events)
                out.push_back({now, event});
        };
        record(translator.setConfiguration(configuration, now));
        // Each code from 1 to 255 is pressed and released, then 5 ms pass and any due deadlines
        // expire.
        for (int code = 1; code < 256; ++code) {
            record(translator.key(code, 1, now));
            record(translator.key(code, 0, now));
            now += 5;
            record(translator.expire(now));
        }
        record(translator.releaseAll(now));
        // Even bytes of any content must give output in which every code goes down before up, and
        // never twice either way.
        EXPECT_EQ(CaseScript::checkPairs(out).toStdString(), "") << "round " << round;
    }
}

}  // namespace
