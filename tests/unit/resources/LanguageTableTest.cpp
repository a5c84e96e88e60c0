/*
 * Tests LanguageTable: the fixed list of keys it looks up, which config elements of an XML file
 * supply texts, how a failed load empties every text, and how the locale environment variables
 * pick the language file. The locale test builds a folder holding three empty language files and a
 * folder with a language file's name. It then runs each row of variables through
 * LanguageTable::fileForLocale inside its own ScopedEnvironment. The last test checks that
 * instance() hands out one shared object.
 */
#include "resources/LanguageTable.h"

#include "support/ScopedEnvironment.h"
#include "support/TempWorld.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>

#include <optional>

namespace {

TEST(LanguageTable, LooksUpNinetyTwoKeysInNinetyThreeLookups) {
    const auto& keys = LanguageTable::lookupKeys();
    QSet<QString> distinct;
    int news = 0;
    // Each key is counted once in the set and once per lookup, so a key looked up twice shows as
    // one distinct key but two lookups.
    for (const char16_t* key : keys) {
        distinct.insert(QString::fromUtf16(key));
        news += QString::fromUtf16(key) == u"str_new";
    }
    // 93 lookups over 92 distinct keys: "str_new" is the one looked up twice, and the distinct
    // count must equal StringCount.
    EXPECT_EQ(keys.size(), 93u);
    EXPECT_EQ(distinct.size(), LanguageTable::StringCount);
    EXPECT_EQ(news, 2);
}

TEST(LanguageTable, ReadsTheKeysOfTheConfigElement) {
    LanguageTable table;
    table.load(testDataPath(u"xml/language_basic.xml"_qs));
    EXPECT_EQ(table.text(u"str_title"_qs), "Halda & Co");
    EXPECT_EQ(table.text(u"str_OK"_qs), "OK");  // the first of two
    EXPECT_EQ(table.text(u"str_new"_qs), "New");
    EXPECT_EQ(table.text(u"str_msg4"_qs), "No <keyboard> found");
    EXPECT_EQ(table.text(u"str_Cancel"_qs), "");
    EXPECT_EQ(table.text(u"str_unlisted"_qs), "");
    EXPECT_EQ(table.text(u"note"_qs), "");
}

TEST(LanguageTable, OnlyTheFirstConfigAndOnesNestedInItCount) {
    LanguageTable table;
    table.load(testDataPath(u"xml/language_two_configs.xml"_qs));
    EXPECT_EQ(table.text(u"str_title"_qs), "First");
    EXPECT_EQ(table.text(u"str_OK"_qs), "Nested");
    EXPECT_EQ(table.text(u"str_Cancel"_qs), "");

    // Loading a second file replaces the earlier texts, so a title read from the first file does
    // not survive.
    table.load(testDataPath(u"xml/language_config_root.xml"_qs));
    EXPECT_EQ(table.text(u"str_title"_qs), "");
}

TEST(LanguageTable, MissingFileLeavesEveryStringEmpty) {
    LanguageTable table;
    table.load(testDataPath(u"xml/language_basic.xml"_qs));
    // Loading a path that does not exist after a good load clears every key's text, and the report
    // carries the system error text.
    table.load(TempWorld::current().appDir() + QStringLiteral("language.xml"));
    for (const char16_t* key : LanguageTable::lookupKeys())
        EXPECT_EQ(table.text(QString::fromUtf16(key)), "");
    EXPECT_EQ(table.document().LoadReport(), "No such file or directory");
}

TEST(LanguageTable, TheLocaleChoosesTheFile) {
    const QString app = TempWorld::current().appDir();
    for (const char* name : {"language.xml", "language_de.xml", "language_pt_BR.xml"}) {
        QFile file(app + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Because language_fr.xml is a folder, a French locale must fall back to the plain file.
    QDir().mkpath(app + "language_fr.xml");  // not a file
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* chosen;
    };
    // Rows give LANGUAGE, LC_ALL, LC_MESSAGES and LANG, then the expected file. LC_ALL beats
    // LC_MESSAGES, which beats LANG, and empty values are skipped. LANGUAGE is honoured unless the
    // locale is C, C.UTF-8 or POSIX. Its colon-separated entries are tried in turn: "sv:de_DE:en"
    // skips sv and reaches de. With "en:de" the plain file wins. Empty entries ("::") fall through
    // to LANG. pt_BR finds its own file, but pt_PT has none. Entries holding path parts choose
    // nothing.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "language.xml"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "language_de.xml"},
        {nullptr, nullptr, nullptr, "de_AT@euro", "language_de.xml"},
        {nullptr, nullptr, nullptr, "de", "language_de.xml"},
        {nullptr, nullptr, "de_CH.UTF-8", "en_US.UTF-8", "language_de.xml"},
        {nullptr, "en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "language.xml"},
        {nullptr, "", "", "de_DE.UTF-8", "language_de.xml"},
        {"de", "C", nullptr, nullptr, "language.xml"},
        {"de", "C.UTF-8", nullptr, nullptr, "language.xml"},
        {"de", nullptr, nullptr, "POSIX", "language.xml"},
        {"de", nullptr, nullptr, nullptr, "language_de.xml"},
        {"sv:de_DE:en", nullptr, nullptr, "en_US.UTF-8", "language_de.xml"},
        {"en:de", nullptr, nullptr, "de_DE.UTF-8", "language.xml"},
        {"::", nullptr, nullptr, "de_DE.UTF-8", "language_de.xml"},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "language_pt_BR.xml"},
        {nullptr, nullptr, nullptr, "pt_PT.UTF-8", "language.xml"},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "language.xml"},
        {"../de:de/../../x", nullptr, nullptr, "ja_JP.UTF-8", "language.xml"},
    };
    // nullptr stands for an unset variable, which differs from a set but empty value such as the
    // LC_ALL "" row.
    auto value = [](const char* text) {
        return text ? std::optional<QByteArray>(text) : std::nullopt;
    };
    for (const Case& c : cases) {
        // Created inside the loop, so the variables are set anew for every row.
        ScopedEnvironment environment;
        environment.set("LANGUAGE", value(c.language));
        environment.set("LC_ALL", value(c.lcAll));
        environment.set("LC_MESSAGES", value(c.lcMessages));
        environment.set("LANG", value(c.lang));
        EXPECT_EQ(LanguageTable::fileForLocale(app), app + c.chosen)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(LanguageTable, InstanceIsOneTable) {
    // Two calls must return the same address.
    EXPECT_EQ(&LanguageTable::instance(), &LanguageTable::instance());
}

}  // namespace
