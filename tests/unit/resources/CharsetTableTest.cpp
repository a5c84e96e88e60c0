/*
 * Tests the charset name table and its lookup. Every entry's lowercase name maps back to its own
 * code page in either letter case, and a fixed set of names pins the lookup's outcomes. Each code
 * page must either open an iconv converter to UTF-16LE or fall back to itself when built in, else
 * to the default code page.
 */
#include "resources/CharsetTable.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <QString>

namespace {

TEST(CharsetTable, EveryNameFindsItsOwnCodePage) {
    const auto entries = CharsetTable::entries();
    // The table is expected to hold exactly 254 entries, and each name is stored in lowercase so
    // that upper-case lookups test case folding.
    EXPECT_EQ(entries.size(), 254u);
    for (const auto& entry : entries) {
        const QString name = QString::fromLatin1(entry.name);
        EXPECT_EQ(name, name.toLower());
        EXPECT_EQ(CharsetTable::codePage(name), entry.codePage) << entry.name;
        EXPECT_EQ(CharsetTable::codePage(name.toUpper()), entry.codePage) << entry.name;
    }
}

TEST(CharsetTable, LookupRules) {
    // An empty name gives 0 while unknown names give -1, and names of both 99 and 100 characters
    // find nothing.
    const std::pair<QString, int> cases[] = {
        {"", 0},
        {"GB2312", 936},
        {"UTF-32BE", 65005},
        {"UTF-32whatever", 65005},
        {"utf-32", -1},
        {"Shift_JIS", 932},
        {"cp500", 775},
        {"x-ebcdic-france", 1143},
        {"x-ebcdic-germany-euro", 1143},
        {"csiso", 28593},
        {"csisolatin5", 28595},
        {"UTF-8", 65001},
        {"no-such-charset", -1},
        {QString(100, u'a'), -1},
        {QString(99, u'a'), -1},
    };
    for (const auto& [name, codePage] : cases)
        EXPECT_EQ(CharsetTable::codePage(name), codePage) << name.toStdString();
}

TEST(CharsetTable, EveryCodePageHasAWorkingConverterOrTheDefault) {
    for (const auto& entry : CharsetTable::entries()) {
        const QByteArray converter = CodePage::converterName(entry.codePage);
        // With no converter name there is nothing to open, so only the fallback that
        // effectiveCodePage picks is checked.
        if (converter.isEmpty()) {
            EXPECT_EQ(
                CodePage::effectiveCodePage(entry.codePage),
                CodePage::isBuiltIn(entry.codePage) ? entry.codePage : CodePage::DefaultCodePage);
            continue;
        }
        const iconv_t cd = iconv_open("UTF-16LE", converter.constData());
        // iconv_open returns iconv_t(-1) on failure, so only a valid descriptor is closed.
        EXPECT_NE(cd, iconv_t(-1)) << entry.name << " " << converter.constData();
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
}

}  // namespace
