// Loops too long to write out as a case.
#include "driver/CaseScript.h"

#include "platform/KeyboardLayout.h"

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
