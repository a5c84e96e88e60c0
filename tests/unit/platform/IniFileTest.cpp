/*
 * Tests IniFile, which reads and writes single keys of an INI file at a fixed path, with the
 * reading rules the cases below spell out. Each test starts with the file removed, and the
 * writeRaw and fileBytes helpers set and check exact bytes. Writes may change only the affected
 * line, must keep the file's byte order mark, encoding and line ends, and must quote values that
 * reading would alter. A key, section or value that would break the line structure is refused.
 * Files that are unreadable, not regular, or longer than IniFile::MaxFileBytes are read at most up
 * to the bound and never replaced.
 */
#include "platform/IniFile.h"

#include "support/FileBytes.h"
#include "support/QtPrinting.h"
#include "support/TempWorld.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <future>

namespace {
// The fixture uses one path under the temporary root; ini is built in the member initializers,
// before SetUp removes the file, so building it must not need the file.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(path); }
    const QString path = TempWorld::current().root() + "/Test.ini";
    IniFile ini{path};
};
}  // namespace

TEST_F(IniFileTest, MissingFileGivesTheDefaultAndTheFirstWriteCreatesFileAndSection) {
    // A default comes back with its trailing blanks trimmed, 'Profile 1  ' giving 'Profile 1', and
    // reading alone creates no file.
    EXPECT_EQ(ini.readString("Profiles", "Profile1", "Profile 1  "), "Profile 1");
    EXPECT_EQ(ini.readString("Profiles", "Profile1"), "");
    EXPECT_FALSE(ini.exists());

    ASSERT_TRUE(ini.writeString("Profiles", "Profile1", "/opt/Profil ä.pro"));
    // A new file gets no byte order mark, UTF-8 text and bare line feeds.
    EXPECT_EQ(fileBytes(path), QByteArray("[Profiles]\nProfile1=/opt/Profil \xC3\xA4.pro\n"));
    // Section and key names match without regard to case.
    EXPECT_EQ(ini.readString("profiles", "PROFILE1", "x"), "/opt/Profil ä.pro");
    EXPECT_EQ(ini.readString("Profiles", "Profile2", "x"), "x");
    EXPECT_EQ(ini.readString("Other", "Profile1", "x"), "x");
}

TEST_F(IniFileTest, ReadsValuesAsWindowsDoes) {
    // The file starts with a UTF-8 byte order mark; the key before any section, the commented
    // line, the duplicate key and the repeated section each test one reading rule.
    writeRaw(path,
             "\xEF\xBB\xBF"
             "Profile1=before any section\r\n"
             "[ profiles ]\r\n"
             "; Profile1=a comment\r\n"
             "  Profile1 =  /a b.pro  \r\n"
             "Profile1=/second\r\n"
             "Profile2=\"  quoted  \"\r\n"
             "Profile3='x'\r\n"
             "Profile4=\"unbalanced\r\n"
             "Profile5\r\n"
             "Profile6=\r\n"
             "[Profiles]\r\n"
             "Profile7=/only in the second section\r\n");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Profile1", "/a b.pro"},  // trimmed; the first key of the first section wins
        {"Profile2", "  quoted  "}, {"Profile3", "x"},       {"Profile4", "\"unbalanced"},
        {"Profile5", "default"},                              // no "=": no value
        {"Profile6", ""},           {"Profile7", "default"},  // only the first section of a name is
                                                              // searched
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString("Profiles", c.key, "default"), QString::fromUtf8(c.expected))
            << c.key;
}

TEST_F(IniFileTest, ValuesAreCutToTheBufferWithoutSplittingASurrogatePair) {
    const QString long300(300, QLatin1Char('a'));
    ASSERT_TRUE(ini.writeString("S", "k", long300));
    // Reads return at most 259 UTF-16 units, for stored values and for defaults alike, so 300 'a'
    // come back as 259.
    EXPECT_EQ(ini.readString("S", "k"), QString(259, QLatin1Char('a')));
    EXPECT_EQ(ini.readString("S", "missing", long300), QString(259, QLatin1Char('a')));

    // 258 'a' followed by a two-unit emoji fill units 0 to 259; a cut after unit 259 would split
    // the pair, so the whole pair and the 'b' are dropped, leaving 258.
    const QString pairAtTheCut = QString(258, QLatin1Char('a')) + QString::fromUtf8("😀") + "b";
    ASSERT_TRUE(ini.writeString("S", "k", pairAtTheCut));
    EXPECT_EQ(ini.readString("S", "k"), QString(258, QLatin1Char('a')));
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLineAndKeepEverythingElse) {
    writeRaw(path,
             "; kept\r\n"
             "[Profiles]\r\n"
             "profile1=/old\r\n"
             "Stray \xFF\xFE line\r\n"
             "\r\n"
             "[Other]\r\n"
             "Profile1=/other\r\n");
    // The existing key is matched case-insensitively, and its line is rewritten with the spelling
    // given here.
    ASSERT_TRUE(ini.writeString("PROFILES", "Profile1", "/new"));
    // A new key goes after the section's last non-empty line, even a line that is not a key, and
    // ahead of the blank line before the next section.
    ASSERT_TRUE(ini.writeString("Profiles", "Profile2", "/added"));
    // A missing section is appended after a blank line, using CRLF, the line end of the file's
    // first line.
    ASSERT_TRUE(ini.writeString("Third", "Profile3", " blanks "));
    EXPECT_EQ(fileBytes(path), QByteArray("; kept\r\n"
                                          "[Profiles]\r\n"
                                          "Profile1=/new\r\n"
                                          "Stray \xFF\xFE line\r\n"
                                          "Profile2=/added\r\n"
                                          "\r\n"
                                          "[Other]\r\n"
                                          "Profile1=/other\r\n"
                                          "\r\n"
                                          "[Third]\r\n"
                                          "Profile3=\" blanks \"\r\n"));
    // Values that reading would change are quoted, so they read back as given.
    EXPECT_EQ(ini.readString("Third", "Profile3"), " blanks ");
    // Single quotes would also be stripped on reading, so this value is quoted too.
    ASSERT_TRUE(ini.writeString("Third", "Profile3", "'q'"));
    EXPECT_EQ(ini.readString("Third", "Profile3"), "'q'");
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheLines) {
    // Each refused write below must leave the file byte for byte as it was: line breaks or NUL in
    // values, '=' or a leading ';' in keys, an empty key, and ']' in a section name.
    ASSERT_TRUE(ini.writeString("Profiles", "Profile1", "/safe"));
    const QByteArray before = fileBytes(path);
    EXPECT_FALSE(ini.writeString("Profiles", "Profile1", "/a\nProfile2=/injected"));
    EXPECT_FALSE(ini.writeString("Profiles", "Profile1", "/a\r"));
    EXPECT_FALSE(ini.writeString("Profiles", "Key=1", "v"));
    EXPECT_FALSE(ini.writeString("Profiles", ";Key", "v"));
    EXPECT_FALSE(ini.writeString("Profiles", "", "v"));
    EXPECT_FALSE(ini.writeString("A]B", "Key", "v"));
    EXPECT_FALSE(ini.writeString("Profiles", "Profile1", QString("a") + QChar(0) + "b"));
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(IniFileTest, AnUnreadableFileIsNeverReplaced) {
    writeRaw(path, "[Profiles]\nProfile1=/kept\n");
    // Write-only permission leaves the owner unable to read the file, so the writer cannot know
    // what the file holds.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // A user such as root can still open it, and then the test would prove nothing.
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with permission to read anything";
    EXPECT_FALSE(ini.writeString("Profiles", "Profile2", "/new"));
    // Read permission is restored so the bytes can be checked and the file removed later.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(fileBytes(path), QByteArray("[Profiles]\nProfile1=/kept\n"));
}

namespace {
QByteArray utf16(const QString& text, bool bigEndian) {
    // Each UTF-16 unit becomes two bytes in the chosen order; a surrogate pair is already two
    // QChars, so it needs no special case.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (bigEndian)
            qToBigEndian<char16_t>(text[i].unicode(), bytes.data() + 2 * i);
        else
            qToLittleEndian<char16_t>(text[i].unicode(), bytes.data() + 2 * i);
    }
    return bytes;
}
}  // namespace

TEST_F(IniFileTest, FilesWithAByteOrderMarkAreReadAndWrittenInTheirOwnEncoding) {
    const struct {
        const char* name;
        QByteArray mark;
        std::function<QByteArray(const QString&)> encode;
    } encodings[] = {
        {"UTF-16LE", "\xFF\xFE", [](const QString& t) { return utf16(t, false); }},
        {"UTF-16BE", "\xFE\xFF", [](const QString& t) { return utf16(t, true); }},
        {"UTF-8", "\xEF\xBB\xBF", [](const QString& t) { return t.toUtf8(); }},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        // The whole file is rewritten for each encoding, so every pass starts from the same two
        // lines.
        writeRaw(path, e.mark + e.encode(u"[Profiles]\r\nProfile1=/Profil ä 😀.pro\r\n"_qs));
        EXPECT_EQ(ini.readString("Profiles", "Profile1"), u"/Profil ä 😀.pro"_qs);
        ASSERT_TRUE(ini.writeString("Profiles", "Profile1", u"/neu ö.pro"_qs));
        ASSERT_TRUE(ini.writeString("Profiles", "Profile2", "/b.pro"));
        ASSERT_TRUE(ini.writeString("Other", "Key", "v"));
        // Added lines and sections must also appear in the marked encoding, with the file's CRLF
        // line end.
        EXPECT_EQ(fileBytes(path), e.mark + e.encode(u"[Profiles]\r\n"
                                                     u"Profile1=/neu ö.pro\r\n"
                                                     u"Profile2=/b.pro\r\n"
                                                     u"\r\n"
                                                     u"[Other]\r\n"
                                                     u"Key=v\r\n"_qs));
        EXPECT_EQ(ini.readString("Profiles", "Profile1"), u"/neu ö.pro"_qs);
    }
}

TEST_F(IniFileTest, AUtf16FileCutInTheMiddleOfAUnitKeepsItsLayout) {
    // An odd byte follows the last whole UTF-16 unit; writing must not shift the units after it by
    // one byte.
    writeRaw(path, "\xFF\xFE" + utf16(u"[S]\na=1\n"_qs, false) + "x");
    ASSERT_TRUE(ini.writeString("S", "b", "2"));
    const QByteArray bytes = fileBytes(path);
    // An even length, and the new line at the very end, show that the stray byte did not misalign
    // the units written after it.
    ASSERT_EQ(bytes.size() % 2, 0);
    EXPECT_TRUE(bytes.endsWith(utf16(u"\nb=2\n"_qs, false)));
    EXPECT_EQ(ini.readString("S", "a"), "1");
    EXPECT_EQ(ini.readString("S", "b"), "2");
}

TEST_F(IniFileTest, EveryKindOfLineEndEndsALineAndStaysAsItWas) {
    // A lone carriage return ends a line as a line feed does, with or without one after it.
    writeRaw(path, "[S]\ra=1\rb=2\r");
    EXPECT_EQ(ini.readString("S", "a"), "1");
    EXPECT_EQ(ini.readString("S", "b"), "2");
    ASSERT_TRUE(ini.writeString("S", "a", "3"));
    // Only the value changes; every lone carriage return stays.
    EXPECT_EQ(fileBytes(path), QByteArray("[S]\ra=3\rb=2\r"));

    // Lines keep their own ends; new lines take the file's first one, and a last line without
    // one gets it when a line follows.
    writeRaw(path, "[S]\na=1\r\nb=2\rc=3");
    ASSERT_TRUE(ini.writeString("S", "b", "4"));
    ASSERT_TRUE(ini.writeString("S", "d", "5"));
    // b keeps its CR, c gains the file's first line end, LF, because d now follows it, and d ends
    // with LF too.
    EXPECT_EQ(fileBytes(path), QByteArray("[S]\na=1\r\nb=4\rc=3\nd=5\n"));
    EXPECT_EQ(ini.readString("S", "c"), "3");
}

TEST_F(IniFileTest, ANonRegularFileIsNeitherWaitedForNorReplaced) {
    // A FIFO would block an ordinary open until some writer came.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The read runs on another thread so that a blocking open makes the wait time out instead of
    // hanging the test.
    auto read = std::async(std::launch::async,
                           [&] { return ini.readString("Profiles", "Profile1", "default"); });
    const bool returned = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // If the read did block, opening the FIFO for writing releases it; without that, the
    // std::async future's destructor would wait for ever.
    if (!returned)
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY));  // release the reader
    ASSERT_TRUE(returned);
    EXPECT_EQ(read.get(), "default");
    EXPECT_FALSE(ini.writeString("Profiles", "Profile1", "/new"));
    // The FIFO must still be there, not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(path).isFile());

    // A device that never ends.
    QFile::remove(path);
    // A symbolic link to /dev/zero gives an endless stream of zero bytes.
    ASSERT_TRUE(QFile::link("/dev/zero", path));
    EXPECT_EQ(ini.readString("Profiles", "Profile1", "default"), "default");
    EXPECT_FALSE(ini.writeString("Profiles", "Profile1", "/new"));
    // The link itself must be left in place, not swapped for a file.
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), "/dev/zero");
}

TEST_F(IniFileTest, AFileLongerThanTheBoundIsReadUpToItButNeverReplaced) {
    writeRaw(path, "[Profiles]\nProfile1=/kept\nProfile2=/cut");
    QFile file(path);
    // One byte past the bound; 'Profile2=/cut' lacks a line end but lies far before the cut.
    ASSERT_TRUE(file.resize(IniFile::MaxFileBytes + 1));  // sparse: the rest is zero bytes
    EXPECT_EQ(ini.readString("Profiles", "Profile1"), "/kept");
    // Reading up to the bound still works, but the write is refused and the size stays as it was.
    EXPECT_FALSE(ini.writeString("Profiles", "Profile3", "/new"));
    EXPECT_EQ(QFileInfo(path).size(), IniFile::MaxFileBytes + 1);

    // A line cut off by the bound is no line at all.
    writeRaw(path, "[Profiles]\nProfile1=/kept\nProfile2=/cut");
    // The appended text is 32 bytes long and the bound falls 15 bytes into it, after
    // '\nProfile3=/xxxx', so that line has no line end within the bound and must not count.
    ASSERT_TRUE(file.resize(IniFile::MaxFileBytes - 15));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\nProfile3=/" + QByteArray(20, 'x') + "\n");
    file.close();
    EXPECT_EQ(ini.readString("Profiles", "Profile3", "default"), "default");
}
