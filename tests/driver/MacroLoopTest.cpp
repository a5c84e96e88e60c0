// Loops too long to write out as a case, and damaged records.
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

namespace {

std::vector<CaseScript::Event> play(const QString& header) {
    KeyboardLayout::setLayout(QStringLiteral("us"));
    QString error;
    const CaseScript script = CaseScript::parse(
        QStringLiteral("key m = macro 0\n%1\n    a down 2ms\n    a up 3ms\n\nm down\n+100000ms\n")
            .arg(header),
        error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return script.run();
}

TEST(DriverMacroLoops, TwoHundredRepetitionsKeepTheirSchedule) {
    const auto out = play(QStringLiteral("macro 0 loop 200"));
    ASSERT_EQ(out.size(), 400u);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(out[2 * i].at, DriverTime(5 * i));
        EXPECT_EQ(out[2 * i].event.value, 1);
        EXPECT_EQ(out[2 * i + 1].at, DriverTime(5 * i + 2));
        EXPECT_EQ(out[2 * i + 1].event.value, 0);
    }
}

TEST(DriverMacroLoops, CountsBeyondTwoHundredPlayTwoHundredTimes) {
    EXPECT_EQ(play(QStringLiteral("macro 0 loop 201")).size(), 400u);
    EXPECT_EQ(play(QStringLiteral("macro 0 loop 100000")).size(), 400u);
    EXPECT_EQ(play(QStringLiteral("macro 0 loop -3")).size(), 2u);
}

}  // namespace

namespace {

// A record that claims more than it holds plays what it can hold: 95 events, never the 96th
// slot, and a table that claims more than 100 macros is read as 100.
TEST(DriverMacroLoops, ADamagedRecordPlaysItsValidPart) {
    KeyboardLayout::setLayout(QStringLiteral("us"));
    std::vector<std::uint8_t> macros(MacroTable::ImageSize, 0);
    le::writeI32(macros, MacroTable::CountOffset, 5000);
    le::writeU16(macros, 12, 5000);
    for (int e = 0; e < tagMacroInfo::EventSlots; ++e) {
        const std::size_t at = tagMacroInfo::EventsOffset + std::size_t(e) * MacroEvent::RecordSize;
        macros[at] = e == 95 ? 'B' : 'A';
        macros[at + 1] = std::uint8_t(e % 2);
    }
    KeySettingImage keys;
    keys.bytes[0] = std::uint8_t(KeyboardLayout::virtualKey(KEY_M));
    le::writeI32(keys.bytes, 4, AssignMacro);
    keys.bytes[12] = std::uint8_t(KeyboardLayout::virtualKey(KEY_N));
    le::writeI32(keys.bytes, 16, AssignMacro);
    le::writeI32(keys.bytes, 20, 99);
    const std::vector<std::uint8_t> combinations(CombTable::ImageSize, 0);
    const auto configuration = Configuration::fromImages(keys.bytes, macros, combinations);
    ASSERT_EQ(configuration->macros.size(), 100u);

    Translator translator;
    translator.setConfiguration(configuration, 0);
    OutputEvents out = translator.key(KEY_M, 1, 0);
    // The last event is a press, let go when the macro ends.
    ASSERT_EQ(out.size(), 96u);
    for (const OutputEvent& event : out)
        EXPECT_EQ(event.code, KEY_A);
    EXPECT_FALSE(translator.nextDeadline());
    // An empty slot within the claimed count plays nothing.
    EXPECT_TRUE(translator.key(KEY_N, 1, 0).empty());
}

}  // namespace
