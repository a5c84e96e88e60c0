/*
 * Tests XmlDocument loading and the encoding helpers. Each case writes bytes to a file under the
 * TempWorld root, loads it with LoadFile, and compares the decoded text, the load report and the
 * document flags. The utf16 and utf32BigEndian helpers build byte images without a byte order
 * mark, so cases can add marks, or leave them out, by hand. The cases cover byte order marks,
 * declared encodings, UTF-8 detection with the default code page behind it, failure reports for
 * unreadable paths, and the declaration scanner and UTF-8 test on their own.
 */
#include "resources/XmlDocument.h"
#include "resources/XmlEncoding.h"

#include "platform/CodePage.h"
#include "support/TempWorld.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

QString writeFile(const QByteArray& bytes, const QString& name = u"doc.xml"_qs) {
    const QString path = TempWorld::current().root() + QStringLiteral("/") + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Each UTF-16 unit becomes two bytes in the chosen order, with no mark; "<r/>" little-endian gives
// '<',0,'r',0,'/',0,'>',0.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Works on code points, not UTF-16 units, so U+1F600 becomes the four bytes 00 01 F6 00 rather
// than a surrogate pair.
QByteArray utf32BigEndian(const QString& text) {
    QByteArray bytes;
    for (char32_t c : text.toUcs4())
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((c >> shift) & 0xFF);
    return bytes;
}

struct Loaded {
    bool ok;
    QString text;
    QString report;
    int flags;
};

// A fresh document per call means flags and report from an earlier load cannot leak into the
// result.
Loaded load(const QByteArray& bytes) {
    XmlDocument document;
    const bool ok = document.LoadFile(writeFile(bytes));
    return {ok, document.text(), document.LoadReport(), document.documentFlags()};
}

TEST(XmlLoad, ReportsAreBuiltFromWhatWasFound) {
    const QByteArray utf8Body = "<r>caf\xC3\xA9</r>";
    // After a UTF-8 mark the length counts bytes that follow it: "<r>café</r>" is 12 bytes, giving
    // 11 wide characters. After a UTF-16 mark it counts units: 16 bytes give length 8. Big-endian
    // input adds "endian swap", and removed NULs are counted in parentheses. "\xC3\x28" is not
    // valid UTF-8, so it is read as ANSI. Every report ends with a space.
    const struct {
        QByteArray bytes;
        QString text;
        QString report;
        int flags;
    } cases[] = {
        {"", "", "ANSI 0 length ", 0},
        {"<r/>", "<r/>", "UTF-8 length 4 to 4 wide chars ", 0},
        {"\xEF\xBB\xBF" + utf8Body, u"<r>café</r>"_qs, "UTF-8 BOM + length 12 to 11 wide chars ",
         XmlDocument::FlagUtf8Mark},
        {"\xFF\xFE" + utf16(u"<r>é</r>"_qs, false), u"<r>é</r>"_qs, "UTF-16LE BOM + length 8 ",
         XmlDocument::FlagUtf16LittleEndianMark},
        {"\xFE\xFF" + utf16(u"<r>é</r>"_qs, true), u"<r>é</r>"_qs,
         "UTF-16BE BOM + length 8 endian swap ", XmlDocument::FlagUtf16BigEndianMark},
        {"\xFF\xFE" + utf16(QString::fromUtf16(u"<r>\0</r>", 8), false), "<r></r>",
         "UTF-16LE BOM + length 8 (1 nulls removed) ", XmlDocument::FlagUtf16LittleEndianMark},
        {QByteArray("<r>a\0b\0</r>", 11), "<r>ab</r>",
         "UTF-8 length 11 (2 nulls removed) to 9 wide chars ", 0},
        {"\xC3\x28", u"\u00C3("_qs, "ANSI length 2 (used UTF-8 detection) to 2 wide chars ", 0},
        {QByteArray(78, 'x') + "\xC3\xA9", QString(78, u'x') + QStringLiteral("é"),
         "UTF-8 length 80 (used UTF-8 detection) to 79 wide chars ", 0},
        {"\xEF\xBB\xBF", "", "UTF-8 BOM + 0 length ", XmlDocument::FlagUtf8Mark},
    };
    for (const auto& c : cases) {
        const Loaded loaded = load(c.bytes);
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.text, c.text) << c.report.toStdString();
        EXPECT_EQ(loaded.report, c.report);
        EXPECT_EQ(loaded.flags, c.flags) << c.report.toStdString();
    }
}

TEST(XmlLoad, ParseAppendsItsFindingsToTheLoadReport) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadFile(writeFile("")));
    // The report keeps its trailing space and the parse adds its own separator, hence the two
    // spaces before "Empty document".
    document.ParseDocument();
    EXPECT_EQ(document.LoadReport(), "ANSI 0 length  Empty document");
    ASSERT_TRUE(document.LoadFile(writeFile("<a><b></a>")));
    document.ParseDocument();
    document.ParseDocument();  // a second parse does not repeat its findings
    EXPECT_EQ(document.LoadReport(),
              "UTF-8 length 10 to 10 wide chars  End tag 'a' at offset 7 does not match start "
              "tag 'b' at offset 3");
}

TEST(XmlLoad, DeclaredEncodingsSelectTheirCodePages) {
    const QString han = u"<r>\u4E2D\u6587</r>"_qs;
    const QByteArray gb = "<?xml version=\"1.0\" encoding=\"GB2312\"?><r>\xD6\xD0\xCE\xC4</r>";
    Loaded loaded = load(gb);
    // The declaration is 39 bytes; "<r>" plus four GB2312 bytes plus "</r>" makes 50 bytes. The
    // four bytes decode to two characters, giving 48.
    EXPECT_EQ(loaded.report, "GB2312 length 50 to 48 wide chars ");
    EXPECT_TRUE(loaded.text.endsWith(han));

    loaded = load("<?xml encoding='windows-1251'?><r>\xE9</r>");
    EXPECT_TRUE(loaded.text.endsWith(u"<r>\u0439</r>"_qs));
    EXPECT_TRUE(loaded.report.startsWith(u"windows-1251 length"));

    // Unknown names use the default code page.
    loaded = load("<?xml encoding='no-such'?><r>\x80</r>");
    EXPECT_TRUE(loaded.text.endsWith(u"<r>\u20AC</r>"_qs));

    // Only the first 1024 bytes are searched for a declaration.
    const QByteArray comment = "<!--" + QByteArray(1100, 'x') + "-->";
    loaded = load(comment + "<?xml encoding='windows-1251'?><r>\xE9</r>");
    EXPECT_TRUE(loaded.report.startsWith(u"UTF-8 length"));
    EXPECT_TRUE(loaded.text.endsWith(u"<r>\uFFFD</r>"_qs));
}

TEST(XmlLoad, WideFilesWithoutMarkAreReadAsTheyDeclare) {
    // U+1F600 checks that a 32-bit unit beyond the basic plane comes out as the right pair in the
    // QString.
    const QString text = u"<?xml version='1.0' encoding='UTF-32BE'?><r>\u00E9\U0001F600</r>"_qs;
    Loaded loaded = load(utf32BigEndian(text));
    EXPECT_EQ(loaded.text, text);
    EXPECT_TRUE(loaded.report.startsWith(u"UTF-32BE length ")) << loaded.report.toStdString();

    const QString utf16Text = u"<?xml version='1.0' encoding='utf-16'?><r>\u4E2D</r>"_qs;
    loaded = load(utf16(utf16Text, false));
    EXPECT_EQ(loaded.text, utf16Text);
    loaded = load(utf16(utf16Text, true));
    EXPECT_EQ(loaded.text, utf16Text);
    // A declaration alone sets no flags; only a byte order mark does.
    EXPECT_EQ(loaded.flags, 0);
    const QString otherSpelling = u"<?xml version='1.0' encoding='UTF16'?><r>\u4E2D</r>"_qs;
    loaded = load(utf16(otherSpelling, false));
    EXPECT_EQ(loaded.text, otherSpelling);

    // Undeclared, the layout of the first bytes names the encoding.
    loaded = load(utf16(u"<r>\u4E2D</r>"_qs, true));
    EXPECT_EQ(loaded.text, u"<r>\u4E2D</r>"_qs);
    // Without a mark or declaration, the 16 bytes of "<r>中</r>" are still read as big-endian
    // UTF-16, giving 8 characters.
    EXPECT_EQ(loaded.report, "UTF-16BE length 16 to 8 wide chars ");

    // A UTF-32 mark is not taken for a UTF-16 one.
    loaded =
        load(QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray("<\0\0\0r\0\0\0/\0\0\0>\0\0\0", 16));
    EXPECT_EQ(loaded.text, "<r/>");
    EXPECT_EQ(loaded.report, "UTF-32LE BOM + length 16 to 4 wide chars ");
}

TEST(XmlLoad, EightBitFilesDeclaringWideUnitsAreReadAsUndeclared) {
    // The bytes of these files are 8-bit text, whatever they declare: they get the UTF-8
    // test, then the default code page, as a file without a declaration would.
    for (const char* name : {"UTF-16", "utf-16", "UTF-16LE", "utf-16be", "Utf16", "unicode",
                             "unicodeFFFE", "UTF-32", "utf-32", "UTF-32BE", "utf_32le"}) {
        // Each name is one that would announce 16- or 32-bit units, placed in a file whose bytes
        // are plainly 8-bit.
        const QByteArray declaration =
            "<?xml version=\"1.0\" encoding=\"" + QByteArray(name) + "\"?>";
        Loaded loaded = load(declaration + "<r>caf\xC3\xA9</r>");
        EXPECT_EQ(loaded.text.toStdString(),
                  (QString::fromLatin1(declaration) + u"<r>caf\u00E9</r>"_qs).toStdString())
            << name;
        // "<r>café</r>" adds 12 bytes, é being two of them, and 11 characters, so the counts are
        // the declaration's size plus 12 and plus 11.
        EXPECT_EQ(loaded.report.toStdString(),
                  QStringLiteral("UTF-8 length %1 (used UTF-8 detection) to %2 wide chars ")
                      .arg(declaration.size() + 12)
                      .arg(declaration.size() + 11)
                      .toStdString())
            << name;

        // A lone 0xE9 fails the UTF-8 test, so the default code page decodes it, giving é.
        loaded = load(declaration + "<r>caf\xE9</r>");
        EXPECT_EQ(loaded.text.toStdString(),
                  (QString::fromLatin1(declaration) + u"<r>caf\u00E9</r>"_qs).toStdString())
            << name;
        EXPECT_TRUE(loaded.report.startsWith(u"ANSI length ")) << loaded.report.toStdString();
        EXPECT_TRUE(loaded.report.contains(u"(used UTF-8 detection) "));
    }
    // A charset named in an HTML meta tag is ignored in the same way when it names UTF-16.
    const Loaded html = load(
        "<html><head><meta http-equiv='Content-Type' content='text/html; charset=utf-16'>"
        "</head><body>\xE9</body></html>");
    EXPECT_TRUE(html.text.endsWith(u"<body>\u00E9</body></html>"_qs));
    EXPECT_TRUE(html.report.startsWith(u"ANSI length ")) << html.report.toStdString();
}

TEST(XmlLoad, Windows1252GivesItsUndefinedBytesAsC1Controls) {
    const QString expected = u"<r>\u20AC\u0081\u008D\u008F\u0090\u009D\u0178</r>"_qs;
    // 0x80 and 0x9F map to € and Ÿ, while 0x81, 0x8D, 0x8F, 0x90 and 0x9D come through as the C1
    // controls of the same value.
    Loaded declared = load("<?xml encoding='windows-1252'?><r>\x80\x81\x8D\x8F\x90\x9D\x9F</r>");
    EXPECT_TRUE(declared.text.endsWith(expected)) << declared.text.toStdString();
    // The leading 0x9D makes the UTF-8 test fail, so the undeclared file goes to the default code
    // page, which must decode the same way.
    Loaded byDefault = load("\x9D<r>\x80\x81\x8D\x8F\x90\x9D\x9F</r>");
    EXPECT_EQ(byDefault.text.toStdString(), (u"\u009D"_qs + expected).toStdString());
    EXPECT_TRUE(byDefault.report.startsWith(u"ANSI length ")) << byDefault.report.toStdString();
}

TEST(XmlLoad, FailuresGiveTheSystemMessageAndAnEmptyText) {
    XmlDocument document;
    // A failed load returns false, gives the system error text as the whole report and leaves the
    // text empty.
    EXPECT_FALSE(document.LoadFile(TempWorld::current().root() + QStringLiteral("/missing.xml")));
    EXPECT_EQ(document.LoadReport(), "No such file or directory");
    EXPECT_TRUE(document.text().isEmpty());

    QDir(TempWorld::current().root()).mkdir(u"folder"_qs);
    EXPECT_FALSE(document.LoadFile(TempWorld::current().root() + QStringLiteral("/folder")));
    EXPECT_EQ(document.LoadReport(), "Is a directory");
    // The reading flag must be cleared again after a failed read.
    EXPECT_EQ(document.documentFlags() & XmlDocument::FlagReading, 0);
}

TEST(XmlLoad, OnlyARegularFileWithinTheBoundIsRead) {
    // A FIFO would block the open, a device would never end, a huge file counts as damaged.
    const QString fifo = TempWorld::current().root() + QStringLiteral("/fifo.xml");
    // A FIFO with no writer would block a plain open, so this case checks that the loader never
    // waits on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = writeFile("<a/>", u"huge.xml"_qs);
    // One byte over MaxFileSize is enough to be refused. resize extends the file with a hole, so
    // no data is written.
    ASSERT_TRUE(QFile::resize(huge, XmlDocument::MaxFileSize + 1));  // sparse: costs no disk
    // MaxFileSize is 64 MiB, written as 64 shifted left by 20.
    EXPECT_EQ(XmlDocument::MaxFileSize, qint64(64) << 20);

    const struct {
        QString path;
        bool loaded;
        const char* report;
    } cases[] = {
        {fifo, false, "Invalid argument"},
        {QStringLiteral("/dev/zero"), false, "Invalid argument"},
        {huge, false, "File too large"},
    };
    for (const auto& c : cases) {
        XmlDocument document;
        EXPECT_EQ(document.LoadFile(c.path), c.loaded) << c.path.toStdString();
        EXPECT_EQ(document.LoadReport().toStdString(), c.report) << c.path.toStdString();
        EXPECT_TRUE(document.text().isEmpty());
    }
}

TEST(XmlLoad, ReloadingForgetsTheEarlierMark) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadFile(writeFile("\xFE\xFF" + utf16(u"<a/>"_qs, true))));
    // The first load sets the big-endian mark flag; a later load without a mark must clear it, not
    // keep it.
    EXPECT_EQ(document.documentFlags(), XmlDocument::FlagUtf16BigEndianMark);
    ASSERT_TRUE(document.LoadFile(writeFile("<b/>")));
    EXPECT_EQ(document.text(), "<b/>");
    EXPECT_EQ(document.documentFlags(), 0);
}

TEST(XmlEncoding, DeclarationScan) {
    // The XML declaration counts only at the start of the text, where a comment may come before it
    // but a root element or other instruction may not. An HTML meta counts only inside the head,
    // matched without regard to case and with spaces allowed around '='. Metas without http-equiv
    // are skipped, but the first Content-Type meta decides: if it has no charset, the result is
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version='1.0' encoding='Shift_JIS'?><r/>", "Shift_JIS"},
        {"<?XML ENCODING=\"koi8-r\"?>", "koi8-r"},
        {"<?xml version='1.0'?><?xml encoding='x'?>", ""},
        {"<?other?><?xml encoding='x'?>", ""},
        {"<r/><?xml encoding='x'?>", ""},
        {"<!-- c --><?xml encoding='gbk'?>", "gbk"},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1251\"></head></html>",
         "windows-1251"},
        {"<HTML><meta name='x'><META HTTP-EQUIV='content-type' CONTENT='text/html;CharSet = "
         "big5;'>",
         "big5"},
        {"<html><head></head><meta http-equiv='Content-Type' content='charset=x'>", ""},
        {"<body><meta http-equiv='Content-Type' content='text/html; charset=utf-8'>", ""},
        {"<html><meta http-equiv='Content-Type' content='text/html'><meta "
         "http-equiv='Content-Type' content='charset=x'>",
         ""},
    };
    for (const auto& [text, encoding] : cases)
        EXPECT_EQ(ScanEncodingDeclaration(QString::fromUtf8(text)).toStdString(), encoding) << text;
}

TEST(XmlEncoding, Utf8Test) {
    // ASCII and complete multibyte sequences pass, while a sequence cut short and a five-byte lead
    // byte fail. The last two cases pin the verdicts for a 0xFF after a NUL and for bare
    // continuation bytes.
    const std::pair<QByteArray, bool> cases[] = {
        {"plain", true},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
        {"\xC3\x28", false},
        {"\xE4\xB8", false},
        {"\xF8\x80\x80\x80\x80", false},
        {QByteArray("a\0\xFF", 3), true},
        {"\x80\x80", true},
    };
    for (const auto& [bytes, passes] : cases)
        EXPECT_EQ(PassesUtf8Test(bytes), passes) << bytes.toHex().toStdString();
}

}  // namespace
