#include "platform/CodePage.h"

#include "platform/CodePageTables.h"

#include <iconv.h>
#include <cerrno>
#include <cstring>
#include <utility>

#include <QSysInfo>

namespace {

// Pages the system's own tables cover (CodePageTables.cpp) are converted with them; glibc's
// converters for the same pages differ in places, leave gaps undefined, and lose a byte after
// some invalid pairs. HZ (52936) is read through the table of 936. The rest go through glibc,
// us-ascii on purpose: the system strips the top bit there, where U+FFFD shows that the text
// is not what it claims. Code pages with neither use the default code page: 20000, 20833,
// 20838, 29001 and the ISCII pages 57002 to 57011.
constexpr std::pair<int, const char*> kConverters[] = {
    {420, "IBM420"},
    {870, "IBM870"},
    {1140, "IBM1140"},
    {1141, "IBM1141"},
    {1142, "IBM1142"},
    {1143, "IBM1143"},
    {1144, "IBM1144"},
    {1145, "IBM1145"},
    {1146, "IBM1146"},
    {1147, "IBM1147"},
    {1148, "IBM1148"},
    {1149, "IBM1149"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {20002, "BIG5"},
    {20105, "ISO_646.IRV:1991"},
    {20106, "ISO646-DE"},
    {20107, "ISO646-SE"},
    {20108, "ISO646-NO"},
    {20127, "ANSI_X3.4-1968"},
    {20273, "IBM273"},
    {20277, "IBM277"},
    {20278, "IBM278"},
    {20280, "IBM280"},
    {20284, "IBM284"},
    {20285, "IBM285"},
    {20290, "IBM290"},
    {20423, "IBM423"},
    {20424, "IBM424"},
    {20873, "IBM871"},
    {20880, "IBM880"},
    {20905, "IBM905"},
    {21025, "IBM1025"},
    {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},
    {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"},
    {50930, "IBM930"},
    {50933, "IBM933"},
    {50935, "IBM935"},
    {50937, "IBM937"},
    {50939, "IBM939"},
    {51932, "EUC-JP"},
    {51936, "EUC-CN"},
    {51949, "EUC-KR"},
    {65000, "UTF-7"},
    {65001, "UTF-8"},
    // Without a mark glibc reads UTF-32 as big-endian.
    {65005, "UTF-32"},
};

const CodePageTable* findTable(int codePage) {
    for (std::size_t i = 0; i < kCodePageTableCount; ++i)
        if (kCodePageTables[i].codePage == codePage)
            return &kCodePageTables[i];
    return nullptr;
}

// As the system converts, except that an undefined pair or a lead byte without its trail gives
// U+FFFD for the lead byte alone and the next byte is read afresh: markup after a broken
// character stays intact.
QString convertWithTable(const CodePageTable& table, QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* units = reinterpret_cast<char16_t*>(out.data());
    qsizetype used = 0;
    const qsizetype width = table.lastTrail - table.firstTrail + 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const unsigned row = table.leads ? table.leads[byte] : 0;
        if (row == 0) {
            units[used++] = table.singles[byte];
            continue;
        }
        char16_t unit = 0;
        if (i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (trail >= table.firstTrail && trail <= table.lastTrail)
                unit = table.pairs[qsizetype(row - 1) * width + (trail - table.firstTrail)];
        }
        if (unit != 0)
            ++i;
        units[used++] = unit != 0 ? unit : char16_t(QChar::ReplacementCharacter);
    }
    out.truncate(used);
    return out;
}

// HZ (RFC 1843): 7-bit text that "~{" and "~}" switch into and out of GB2312 pairs, each
// byte with its top bit cleared. The pairs are read with the table of 936, which holds
// GB2312; broken ones give U+FFFD per byte as in the other double-byte pages.
QString convertHz(QByteArrayView bytes) {
    const CodePageTable& gb = *findTable(936);
    const qsizetype width = gb.lastTrail - gb.firstTrail + 1;
    auto inGbRange = [](unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; };
    QString out;
    out.reserve(bytes.size());
    bool pairs = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
        if (byte == '~' && (next == '{' || next == '}')) {
            pairs = next == '{';
            ++i;
            continue;
        }
        if (!pairs && byte == '~' && (next == '~' || next == '\n')) {
            if (next == '~')
                out += QLatin1Char('~');
            ++i;  // a tilde before a line break joins the lines
            continue;
        }
        if (pairs && inGbRange(byte)) {
            const auto trail = static_cast<unsigned char>(next);
            const unsigned row = gb.leads[byte | 0x80];
            const char16_t unit =
                row != 0 && inGbRange(trail)
                    ? gb.pairs[qsizetype(row - 1) * width + ((trail | 0x80) - gb.firstTrail)]
                    : char16_t(0);
            if (unit != 0)
                ++i;
            out += unit != 0 ? QChar(unit) : QChar(QChar::ReplacementCharacter);
            continue;
        }
        out += byte < 0x80 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

const char* findConverter(int codePage) {
    for (const auto& [page, name] : kConverters)
        if (page == codePage)
            return name;
    return nullptr;
}

constexpr int Hz = 52936;

const char* hostUtf16() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

}  // namespace

bool CodePage::isBuiltIn(int codePage) {
    return findTable(codePage) != nullptr || codePage == Hz;
}

QByteArray CodePage::converterName(int codePage) {
    const char* name = findConverter(codePage);
    return name ? QByteArray(name) : QByteArray();
}

int CodePage::effectiveCodePage(int codePage) {
    return isBuiltIn(codePage) || findConverter(codePage) ? codePage : DefaultCodePage;
}

QString CodePage::toUnicode(int codePage, QByteArrayView bytes) {
    codePage = effectiveCodePage(codePage);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    if (codePage == Hz)
        return convertHz(bytes);
    if (const CodePageTable* table = findTable(codePage))
        return convertWithTable(*table, bytes);
    return toUnicode(findConverter(codePage), bytes);
}

QString CodePage::toUnicode(const char* converter, QByteArrayView bytes) {
    iconv_t cd = iconv_open(hostUtf16(), converter);
    if (cd == iconv_t(-1))
        return toUnicode(DefaultCodePage, bytes);

    // Most code pages give at most one unit per byte; the buffer grows when one does not.
    QString out(bytes.size() + bytes.size() / 100 + 16, Qt::Uninitialized);
    qsizetype used = 0;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    // A null input flushes what stateful converters (ISO-2022, UTF-7) still hold.
    auto convert = [&](bool flush) {
        for (;;) {
            char* outPtr = reinterpret_cast<char*>(out.data() + used);
            size_t outLeft = size_t(out.size() - used) * 2;
            const size_t result = flush ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                        : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            used = reinterpret_cast<QChar*>(outPtr) - out.data();
            if (result != size_t(-1))
                return;
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            if (flush)
                return;
            // An unmappable or broken sequence, or one cut off by the end: one replacement
            // character, then carry on after the offending byte.
            if (used == out.size())
                out.resize(out.size() * 2 + 16);
            out[used++] = QChar(QChar::ReplacementCharacter);
            if (errno != EILSEQ || inLeft == 0) {
                inLeft = 0;
                return;
            }
            ++in;
            --inLeft;
        }
    };
    convert(false);
    convert(true);
    iconv_close(cd);
    out.truncate(used);
    return out;
}

QString CodePage::systemMessage(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.truncate(i);
            break;
        }
    }
    text.truncate(99);
    return text;
}
