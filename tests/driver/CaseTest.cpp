// Every file in cases/ is one behaviour of the translation; see cases/README.
#include "driver/CaseScript.h"

#include "platform/KeyboardLayout.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Lists only the .case files directly in DRIVER_CASES_DIR, and chopped(5) removes ".case", so each
// parameter is the bare case name that the test turns back into a path.
std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    const QStringList files =
        QDir(QStringLiteral(DRIVER_CASES_DIR)).entryList({QStringLiteral("*.case")}, QDir::Files);
    for (const QString& file : files)
        names.push_back(file.chopped(5).toStdString());
    return names;
}

class DriverCase : public ::testing::TestWithParam<std::string> {};

TEST_P(DriverCase, GivesTheExpectedEvents) {
    // The layout is fixed to "us" before parsing, so key names resolve to the same virtual keys on
    // every machine.
    KeyboardLayout::setLayout(QStringLiteral("us"));
    QFile file(QStringLiteral(DRIVER_CASES_DIR "/%1.case").arg(QString::fromStdString(GetParam())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString error;
    const CaseScript script = CaseScript::parse(QString::fromUtf8(file.readAll()), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const auto actual = script.run();
    // Both sides go through format, so a mismatch shows as two case texts that can be compared
    // line by line.
    EXPECT_EQ(CaseScript::format(actual, script.timed()).toStdString(),
              CaseScript::format(script.expected(), script.timed()).toStdString());
    EXPECT_EQ(CaseScript::checkPairs(actual).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverCase, ::testing::ValuesIn(caseNames()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

}  // namespace
