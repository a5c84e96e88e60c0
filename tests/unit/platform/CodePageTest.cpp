#include "platform/CodePage.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>
#include <cerrno>

namespace {

TEST(CodePage, ConvertsWithTheConverterOfTheCodePage) {
    const std::tuple<int, QByteArray, QString> cases[] = {
        {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"_qs},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"_qs},
        {949, "\xC7\xD1", u"\uD55C"_qs},
        {950, "\xA4\xA4", u"\u4E2D"_qs},
        {1251, "\xE9", u"\u0439"_qs},
        {20866, "\xC1", u"\u0430"_qs},
        {437, "\x82", u"\u00E9"_qs},
        {37, "\xC1", u"A"_qs},
        {65001, "\xE2\x82\xAC", u"\u20AC"_qs},
        {50220, "\x1B$B$\"\x1B(B", u"\u3042"_qs},
        {65000, "+AOk-", u"\u00E9"_qs},
        {0, "\x80", u"\u20AC"_qs},
        {-1, "\x80", u"\u20AC"_qs},
        {57002, "\x80", u"\u20AC"_qs},
    };
    for (const auto& [codePage, bytes, text] : cases)
        EXPECT_EQ(CodePage::toUnicode(codePage, bytes), text) << codePage;
}

TEST(CodePage, Windows1252GivesItsUndefinedBytesAsC1Controls) {
    // As the system's converter does, wherever 1252 is used: by number, as the default code
    // page, and as the fallback for a converter name that does not exist.
    const QByteArray bytes = "a\x80\x81\x8D\x8F\x90\x9D\x9F\xE9";
    const QString text = u"a\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9"_qs;
    for (int codePage : {1252, 0, -1, 57002})
        EXPECT_EQ(CodePage::toUnicode(codePage, bytes), text) << codePage;
    EXPECT_EQ(CodePage::toUnicode("no-such-converter", bytes), text);
}

TEST(CodePage, ConvertsWithTheSystemsOwnTables) {
    // Bytes where another converter's table gives something else, or where there was none.
    const std::tuple<int, QByteArray, QString> cases[] = {
        // Pages that were read as 1252.
        {720, "\x82\xC7", u"\u00E9\u255F"_qs},
        {10001, "\x82\xA0\xA0", u"\u3042\u00A0"_qs},
        {10002, "\xA4\xA4", u"\u4E2D"_qs},
        {10003, "\xB0\xA1", u"\uAC00"_qs},
        {10004, "\xC7", u"\u0627"_qs},
        {10005, "\xE0", u"\u05D0"_qs},
        {10006, "\xC1", u"\u039D"_qs},
        {10008, "\xD6\xD0", u"\u4E2D"_qs},
        {10081, "\xDA", u"\u011E"_qs},
        // Pages whose characters differ from another converter's.
        {708, "\x80\x82", u"\u2502\u00E9"_qs},
        {10079, "\xA0\xDC", u"\u00DD\u00D0"_qs},
        {10007, "\xA2\xB6", u"\u00A2\u2202"_qs},
        {21866, "\xAE\xBE", u"\u045E\u040E"_qs},
        {28597, "\xA1", u"\u02BD"_qs},
        {28598, "\xAF", u"\u203E"_qs},
        {38598, "\xAF", u"\u203E"_qs},
        {875, "\x74\xDD", u"\u00A0\u0387"_qs},
        {1026, "\x9D\xBC", u"\u00B8\u00AF"_qs},
        {10000, "\xBD\xC6", u"\u2126\u2206"_qs},
        {1361, "\\\x88\x61", u"\\\uAC00"_qs},
        // Undefined bytes give the C1 control of the same value.
        {1250, "\x81", u"\u0081"_qs},
        {1251, "\x98", u"\u0098"_qs},
        {1253, "\x8A", u"\u008A"_qs},
        {1254, "\x9E", u"\u009E"_qs},
        {1255, "\x9F", u"\u009F"_qs},
        {1257, "\x9A", u"\u009A"_qs},
        {1258, "\x8D", u"\u008D"_qs},
        {874, "\x8C", u"\u008C"_qs},
        {869, "\x93", u"\u0093"_qs},
        {932, "\x80", u"\u0080"_qs},
        {949, "\x80", u"\u0080"_qs},
        {950, "\x80", u"\u0080"_qs},
        {1361, "\x80", u"\u0080"_qs},
        {936, "\x80", u"\u20AC"_qs},
    };
    for (const auto& [codePage, bytes, text] : cases) {
        EXPECT_EQ(CodePage::toUnicode(codePage, bytes), text) << codePage;
        EXPECT_EQ(CodePage::effectiveCodePage(codePage), codePage);
    }
}

TEST(CodePage, AnInvalidMultiByteSequenceGivesOneReplacementPerByteAndLosesNothingAfterIt) {
    const std::tuple<int, QByteArray, QString> cases[] = {
        // A lead byte with a trail byte the pair is undefined for, then a lead byte before "<".
        {949, "<\xA2\xE8</a>", u"<\uFFFD\uFFFD</a>"_qs},
        {932, "\x81<a>", u"\uFFFD<a>"_qs},
        {936, "\x81\x7F", u"\uFFFD\u007F"_qs},
        {950, "\xA4 \xA4\xA4", u"\uFFFD \u4E2D"_qs},
        {932, "\x81\xFF", u"\uFFFD\uF8F3"_qs},
        // The one pair that encodes the page's default character is no error.
        {932, "\x81\x45", u"\u30FB"_qs},
        {51932, "<\xA1</a>", u"<\uFFFD</a>"_qs},
    };
    for (const auto& [codePage, bytes, text] : cases)
        EXPECT_EQ(CodePage::toUnicode(codePage, bytes), text)
            << codePage << " " << bytes.toHex().constData();
}

TEST(CodePage, HzTextIsReadThroughTheGb2312PartOf936) {
    const std::tuple<QByteArray, QString> cases[] = {
        {"a~{VPND~}b", u"a\u4E2D\u6587b"_qs},
        {"~~ ~\n~x", u"~ ~x"_qs},  // an escaped tilde, a joined line, a tilde as it is
        {"~{VP", u"\u4E2D"_qs},
        // A broken pair gives one U+FFFD per byte and loses nothing after it; HZ has no bytes
        // above 7F.
        {"~{V\xE9~}<", u"\uFFFD\uFFFD<"_qs},
        {"~{V", u"\uFFFD"_qs},
        {"<\xE9>", u"<\uFFFD>"_qs},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(CodePage::toUnicode(52936, bytes), text) << bytes.constData();
    EXPECT_EQ(CodePage::effectiveCodePage(52936), 52936);
}

TEST(CodePage, UnmappableBytesBecomeReplacementCharacters) {
    EXPECT_EQ(CodePage::toUnicode(65001,
                                  "a\xFF"
                                  "b"),
              u"a\uFFFDb"_qs);
    EXPECT_EQ(CodePage::toUnicode(932, "a\x82"), u"a\uFFFD"_qs);
    EXPECT_EQ(CodePage::toUnicode(20127, "a\xE9z"), u"a\uFFFDz"_qs);
    EXPECT_EQ(CodePage::effectiveCodePage(0), CodePage::DefaultCodePage);
    EXPECT_EQ(CodePage::effectiveCodePage(57002), CodePage::DefaultCodePage);
    EXPECT_EQ(CodePage::effectiveCodePage(28591), 28591);
}

TEST(CodePage, LongInputGrowsTheOutput) {
    // UTF-7 can produce more units than it has bytes only rarely; a plain long text checks
    // that the buffer logic holds across many conversions.
    const QByteArray bytes(100000, 'a');
    EXPECT_EQ(CodePage::toUnicode(1252, bytes), QString(100000, u'a'));
}

TEST(CodePage, SystemMessageIsTheFirstLineOfTheErrorText) {
    EXPECT_EQ(CodePage::systemMessage(ENOENT), "No such file or directory");
    EXPECT_EQ(CodePage::systemMessage(EISDIR), "Is a directory");
}

}  // namespace
