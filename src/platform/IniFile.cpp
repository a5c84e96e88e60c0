#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QList>
#include <QtEndian>

#include <optional>

namespace {
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

const struct {
    QByteArrayView mark;
    Encoding encoding;
} kMarks[] = {
    {"\xEF\xBB\xBF", Encoding::Utf8},
    {"\xFF\xFE", Encoding::Utf16LittleEndian},
    {"\xFE\xFF", Encoding::Utf16BigEndian},
};

struct Line {
    QByteArray content;
    QByteArray end;  // the bytes that ended it; empty for a last line without
};

// The file as lines of raw bytes in its own encoding, so that lines a write does not touch
// keep their bytes, even where they are not valid text, and their own line ends. A line ends
// at CR LF, LF or a lone CR, as on Windows.
struct Lines {
    Encoding encoding = Encoding::Utf8;
    QByteArray mark;
    QList<Line> lines;
    QByteArray newline = "\n";  // for new lines: the file's first line end
    bool complete = true;       // whether the whole file was read: only then may it be replaced

    int unitSize() const { return encoding == Encoding::Utf8 ? 1 : 2; }

    char16_t unitAt(const QByteArray& bytes, qsizetype at) const {
        switch (encoding) {
            case Encoding::Utf8:
                return static_cast<unsigned char>(bytes[at]);
            case Encoding::Utf16LittleEndian:
                return qFromLittleEndian<char16_t>(bytes.constData() + at);
            case Encoding::Utf16BigEndian:
                return qFromBigEndian<char16_t>(bytes.constData() + at);
        }
        return 0;
    }

    QString decode(const QByteArray& bytes) const {
        if (encoding == Encoding::Utf8)
            return QString::fromUtf8(bytes);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(unitAt(bytes, 2 * i));
        return text;
    }

    QByteArray encode(const QString& text) const {
        if (encoding == Encoding::Utf8)
            return text.toUtf8();
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (encoding == Encoding::Utf16LittleEndian)
                qToLittleEndian<char16_t>(text[i].unicode(), bytes.data() + 2 * i);
            else
                qToBigEndian<char16_t>(text[i].unicode(), bytes.data() + 2 * i);
        }
        return bytes;
    }

    // Empty when the file cannot be read: it exists but is not a regular file, or is not
    // readable. A missing file reads as an empty one.
    static std::optional<Lines> read(const QString& path) {
        Lines file;
        if (!QFileInfo::exists(path))
            return file;
        const std::optional<RegularFile> in = RegularFile::read(path, IniFile::MaxFileBytes);
        if (!in)
            return std::nullopt;
        QByteArray bytes = in->bytes;
        for (const auto& [mark, encoding] : kMarks) {
            if (bytes.startsWith(mark)) {
                file.mark = mark.toByteArray();
                file.encoding = encoding;
                bytes.remove(0, mark.size());
                break;
            }
        }
        const int unit = file.unitSize();
        // Half a unit at the end becomes a whole one, so that lines added after it stay whole.
        if (bytes.size() % unit != 0)
            bytes.append(QByteArray(unit - bytes.size() % unit, '\0'));
        const QByteArray lf = file.encode(QStringLiteral("\n"));
        bool newlineFound = false;
        qsizetype begin = 0;
        for (qsizetype at = 0; at < bytes.size(); at += unit) {
            const char16_t c = file.unitAt(bytes, at);
            if (c != u'\r' && c != u'\n')
                continue;
            qsizetype endLength = unit;
            if (c == u'\r' && at + unit < bytes.size() && file.unitAt(bytes, at + unit) == u'\n')
                endLength += unit;
            Line line{bytes.mid(begin, at - begin), bytes.mid(at, endLength)};
            if (!newlineFound) {
                file.newline = line.end;
                newlineFound = true;
            }
            file.lines.append(std::move(line));
            at += endLength - unit;
            begin = at + unit;
        }
        // A line the bound cut off is not read: its value would be only part of what is stored.
        if (begin < bytes.size() && !in->longerThan(IniFile::MaxFileBytes))
            file.lines.append(Line{bytes.mid(begin), QByteArray()});
        if (!newlineFound)
            file.newline = lf;
        file.complete = !in->longerThan(IniFile::MaxFileBytes);
        return file;
    }

    QString text(qsizetype i) const { return decode(lines[i].content).trimmed(); }

    void set(qsizetype i, const QString& text) { lines[i].content = encode(text); }

    void insert(qsizetype i, const QString& text) { lines.insert(i, Line{encode(text), newline}); }

    QByteArray bytes() const {
        QByteArray out = mark;
        for (const Line& line : lines)
            out += line.content + (line.end.isEmpty() ? newline : line.end);
        return out;
    }
};

// The name of a section header line; null for any other line.
QString sectionOf(const QString& line) {
    if (!line.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    if (close < 0)
        return {};
    const QString name = line.mid(1, close - 1).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

struct Entry {
    QString key;
    std::optional<QString> value;  // none for a line without "="
};

std::optional<Entry> entryOf(const QString& line) {
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return Entry{line, std::nullopt};
    return Entry{line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// What the caller's buffer receives: a pair of quotes around the value taken off, then as
// much as fits before the NUL, never half of a surrogate pair.
QString intoBuffer(QString value) {
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    qsizetype length = std::min<qsizetype>(value.size(), IniFile::BufferUnits - 1);
    if (length < value.size() && length > 0 && value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

// The line range [begin, end) of the first section of that name: begin is its header.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = 0;
};

SectionRange findSection(const Lines& file, const QString& section) {
    SectionRange range;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const QString name = sectionOf(file.text(i));
        if (name.isNull())
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(name, section.trimmed()))
            range.header = i;
    }
    range.end = file.lines.size();
    return range;
}

bool breaksLines(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
}

bool acceptable(const QString& section, const QString& key, const QString& value) {
    const QString trimmedKey = key.trimmed();
    return !breaksLines(section) && !breaksLines(key) && !breaksLines(value) &&
           !section.contains(QLatin1Char(']')) && !trimmedKey.isEmpty() &&
           !trimmedKey.contains(QLatin1Char('=')) && !trimmedKey.startsWith(QLatin1Char('[')) &&
           !trimmedKey.startsWith(QLatin1Char(';'));
}

// Reading takes the blanks and one pair of quotes off a value; quoting keeps such values
// as they are.
QString asWritten(const QString& value) {
    const bool blankAtEnds =
        !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quotedAlready =
        value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return blankAtEnds || quotedAlready ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}
}  // namespace

bool IniFile::exists() const {
    return QFileInfo(path_).isFile();
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    QString fallback = defaultValue;
    while (fallback.endsWith(QLatin1Char(' ')))
        fallback.chop(1);

    const std::optional<Lines> file = Lines::read(path_);
    if (!file)
        return intoBuffer(fallback);
    const SectionRange range = findSection(*file, section);
    if (range.header < 0)
        return intoBuffer(fallback);
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const std::optional<Entry> entry = entryOf(file->text(i));
        if (entry && sameName(entry->key, key.trimmed()))
            return intoBuffer(entry->value.value_or(fallback));
    }
    return intoBuffer(fallback);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (!acceptable(section, key, value))
        return false;
    std::optional<Lines> file = Lines::read(path_);
    if (!file || !file->complete)
        return false;  // never replace a file that could not be read whole

    const QString line = key.trimmed() + QLatin1Char('=') + asWritten(value);
    const SectionRange range = findSection(*file, section);
    if (range.header < 0) {
        const qsizetype count = file->lines.size();
        if (count > 0 && !file->text(count - 1).isEmpty())
            file->insert(count, QString());
        file->insert(file->lines.size(), QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        file->insert(file->lines.size(), line);
        return AtomicFile::replaceThroughLinks(path_, file->bytes());
    }

    qsizetype lastFilled = range.header;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const QString current = file->text(i);
        const std::optional<Entry> entry = entryOf(current);
        if (entry && sameName(entry->key, key.trimmed())) {
            file->set(i, line);
            return AtomicFile::replaceThroughLinks(path_, file->bytes());
        }
        if (!current.isEmpty())
            lastFilled = i;
    }
    file->insert(lastFilled + 1, line);
    return AtomicFile::replaceThroughLinks(path_, file->bytes());
}
