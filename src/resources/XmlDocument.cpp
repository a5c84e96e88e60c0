/*
 * Reads a text file into one UTF-16 string, then indexes its elements as fixed-size records linked
 * by parent, first-child and sibling indices, and walks that index with a cursor. LoadFile picks
 * the encoding from a byte-order mark, a declaration or a UTF-8 test, and only fills the text.
 * ParseDocument builds the index and must follow before navigation, since records hold offsets
 * into the text. Mismatched or unended tags are repaired rather than rejected: the document is
 * still indexed, flagged not well-formed, and its first problem is kept in the report.
 */
#include "resources/XmlDocument.h"

#include "platform/CodePage.h"
#include "resources/CharacterReferences.h"
#include "resources/CharsetTable.h"
#include "resources/XmlEncoding.h"
#include "resources/XmlScanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Both tag lengths share one 32-bit field: the start tag's length in the low 22 bits and the end
// tag's in the high 10. A saturated part means the true lengths are in longTags_.
constexpr std::int32_t kStartTagBits = 0x3FFFFF;
constexpr std::int32_t kEndTagBits = 0x3FF;

QString quoted(QStringView name) {
    return QLatin1Char('\'') + name.toString() + QLatin1Char('\'');
}

QString offset(qsizetype at) {
    return QStringLiteral(" at offset ") + QString::number(at);
}

}  // namespace

// Parsing the empty text leaves record 0 as a document with no root and the report "Empty
// document", so a cursor on a fresh document finds nothing instead of reading unset records.
XmlDocument::XmlDocument() {
    ParseDocument();
}

// The index still describes the previous text until ParseDocument runs. The load report is dropped
// so that parse does not prefix a file's report to text that came from elsewhere.
void XmlDocument::setText(QString text) {
    text_ = std::move(text);
    loadReport_.clear();
    report_.clear();
}

// ---- the index ----

void XmlDocument::reserveRecords(std::int32_t capacity) {
    // Whole blocks of BlockSize records are added until the capacity fits. Blocks are never freed,
    // so a later parse reuses them.
    capacity_ = capacity;
    while (std::int64_t(blocks_.size()) * BlockSize < capacity)
        blocks_.push_back(std::make_unique_for_overwrite<ElementRecord[]>(BlockSize));
}

std::int32_t XmlDocument::newRecord() {
    // Capacity grows by half, or by at least one, so 8 becomes 12 and then 18. Blocks come
    // uninitialised, so each record is reset here before use.
    if (freeIndex_ >= capacity_)
        reserveRecords(capacity_ + std::max(capacity_ / 2, 1));
    recordAt(freeIndex_) = ElementRecord{};
    return freeIndex_++;
}

void XmlDocument::setTagLengths(std::int32_t index, qsizetype startLength, qsizetype endLength) {
    // A 5-character start tag and a 6-character end tag store 5 | 6 << 22. A length that saturates
    // its bits is kept whole in longTags_, and a later call whose lengths fit again erases that
    // entry.
    const std::int32_t startBits = std::int32_t(std::min<qsizetype>(startLength, kStartTagBits));
    const std::int32_t endBits = std::int32_t(std::min<qsizetype>(endLength, kEndTagBits));
    recordAt(index).tagLengths =
        std::int32_t(std::uint32_t(startBits) | std::uint32_t(endBits) << 22);
    if (startBits == kStartTagBits || endBits == kEndTagBits)
        longTags_[index] = {startLength, endLength};
    else if (!longTags_.empty())
        longTags_.erase(index);
}

std::int32_t XmlDocument::startTagLength(std::int32_t index) const {
    const std::int32_t bits = recordAt(index).tagLengths & kStartTagBits;
    if (bits == kStartTagBits)
        return std::int32_t(longTags_.at(index).first);
    return bits;
}

std::int32_t XmlDocument::endTagLength(std::int32_t index) const {
    const std::int32_t bits = std::int32_t(std::uint32_t(recordAt(index).tagLengths) >> 22);
    if (bits == kEndTagBits)
        return std::int32_t(longTags_.at(index).second);
    return bits;
}

QStringView XmlDocument::tagName(std::int32_t index) const {
    // Skips the '<'; the name runs to where XmlScanner says it ends.
    const qsizetype from = recordAt(index).start + 1;
    return QStringView(text_).sliced(from, XmlScanner::nameEnd(text_, from) - from);
}

void XmlDocument::pushOpenTag(std::int32_t index, QStringView name) {
    if (openTags_.size() == openTags_.capacity())
        openTags_.reserve(2 * openTags_.size() + 6);
    openTags_.push_back({index, std::int32_t(name.size()), nullptr});
    if (namesCounted_)
        countOpenName(openTags_.back(), name);
}

void XmlDocument::countOpenName(OpenTag& open, QStringView name) {
    // openNames_ counts the open tags carrying each name. The tag keeps a pointer to its count, so
    // popOpenTag can lower it without looking the name up again.
    open.namesOpen = &openNames_[name];
    ++*open.namesOpen;
}

void XmlDocument::popOpenTag() {
    if (openTags_.back().namesOpen)
        --*openTags_.back().namesOpen;
    openTags_.pop_back();
}

// One past the position in the stack of the innermost open tag named name; 0 when none is.
// The innermost tag is tried first, as a well-formed document always matches it. Otherwise
// the stack is walked only when some open tag carries the name, and then every tag passed
// is closed by the caller, so each open tag is passed at most once in the whole parse.
// Well-formed documents never get here, so the names are counted only from the first
// mismatch on.
std::size_t XmlDocument::innermostOpenTagNamed(QStringView name) {
    const QStringView text(text_);
    auto nameOf = [&](const OpenTag& open) {
        return text.sliced(recordAt(open.index).start + 1, open.nameLength);
    };
    auto carries = [&](const OpenTag& open) {
        return open.nameLength == name.size() && nameOf(open) == name;
    };
    std::size_t k = openTags_.size();
    if (k == 0 || carries(openTags_[k - 1]))
        return k;
    // From the first mismatch on, every tag already open is counted once here, and later pushes
    // count themselves in pushOpenTag.
    if (!namesCounted_) {
        namesCounted_ = true;
        for (OpenTag& open : openTags_)
            countOpenName(open, nameOf(open));
    }
    const auto named = openNames_.find(name);
    if (named == openNames_.end() || named->second == 0)
        return 0;
    // The count is nonzero only while some open tag carries this name, so this walk stops before k
    // reaches 0.
    while (!carries(openTags_[k - 1]))
        --k;
    return k;
}

// Closes the open tags from firstOpen up (innermost first) as never ended: the children of each
// follow it as siblings, so they all end up as children of newParent, after openTags_[firstOpen].
// The parent fields are fixed in one pass at the end, so deep unclosed nesting stays linear.
void XmlDocument::closeNeverEnded(std::size_t firstOpen, std::int32_t newParent) {
    const std::int32_t outermost = openTags_[firstOpen].index;
    while (openTags_.size() > firstOpen) {
        const std::int32_t index = openTags_.back().index;
        popOpenTag();
        ElementRecord& element = recordAt(index);
        element.flagsAndLevel |= RecordNeverEnded;
        // A never-ended element has no end tag and spans only its start tag.
        setTagLengths(index, startTagLength(index), 0);
        element.length = startTagLength(index);
        const std::int32_t first = element.firstChild;
        if (first == 0)
            continue;
        // The element is the last child of its parent; its own children now follow it.
        ElementRecord& firstChild = recordAt(first);
        // A first child keeps the last child of its list in previousSibling, which is what makes
        // appending take constant time.
        const std::int32_t last = firstChild.previousSibling;
        firstChild.flagsAndLevel &= ~RecordFirstChild;
        firstChild.previousSibling = index;
        // Closing runs innermost first, so the element is the last child of its parent and has no
        // next sibling. Its children are linked after it, and the parent's first child then
        // records the new last child.
        element.nextSibling = first;
        element.firstChild = 0;
        recordAt(recordAt(element.parent).firstChild).previousSibling = last;
    }
    // Every element after the outermost closed tag was moved there, so one pass gives them all
    // newParent.
    for (std::int32_t moved = recordAt(outermost).nextSibling; moved;
         moved = recordAt(moved).nextSibling)
        recordAt(moved).parent = newParent;
}

bool XmlDocument::ParseDocument() {
    report_.clear();
    Rewind();
    const QStringView text(text_);
    const qsizetype n = text.size();
    const char16_t* d = text.utf16();

    longTags_.clear();
    freeIndex_ = 0;
    // Reserves one record per 64 characters plus 8, so a 6400-character text reserves 108 records;
    // newRecord grows past that when needed.
    reserveRecords(std::int32_t(n / 64 + 8));
    // Record 0 is the document itself, so parent 0 means the document level and a 0 in a link
    // field means none.
    newRecord();

    std::int32_t root = 0;
    bool wellFormed = true;
    // Only the first problem's message is built; later problems just clear wellFormed.
    auto note = [&](auto message) {
        wellFormed = false;
        if (report_.isEmpty())
            report_ = message();
    };

    if (n == 0) {
        report_ = QStringLiteral("Empty document");
    } else {
        openTags_.clear();
        openTags_.reserve(6);
        std::int32_t parent = 0;
        for (qsizetype position = 0;;) {
            // Text between tags adds nothing to the index.
            if (position < n && d[position] != u'<') {
                position = text.indexOf(u'<', position);
                if (position < 0)
                    position = n;
                continue;
            }
            const XmlNode node = XmlScanner::scan(text, position);
            position = node.end;
            if (node.kind == XmlNode::StartTag) {
                const std::int32_t index = newRecord();
                // The first start tag becomes the root. A later one at the document level is
                // linked as its sibling and reported below.
                if (root == 0)
                    root = index;
                ElementRecord& element = recordAt(index);
                element.start = std::int32_t(node.start);
                element.length = std::int32_t(node.end - node.start);
                // The level is the number of open tags, capped at MaxLevel, and shares its field
                // with the flags set below.
                element.flagsAndLevel =
                    std::min<std::int32_t>(std::int32_t(openTags_.size()), MaxLevel);
                element.parent = parent;
                setTagLengths(index, node.end - node.start, 0);
                ElementRecord& parentRecord = recordAt(parent);
                // With children A and B, A holds B in previousSibling; appending C sets
                // B.nextSibling and A.previousSibling to C and C.previousSibling to B.
                if (parentRecord.firstChild == 0) {
                    parentRecord.firstChild = index;
                    element.flagsAndLevel |= RecordFirstChild;
                    element.previousSibling = index;
                } else {
                    ElementRecord& first = recordAt(parentRecord.firstChild);
                    recordAt(first.previousSibling).nextSibling = index;
                    element.previousSibling = first.previousSibling;
                    first.previousSibling = index;
                }
                // A self-closing tag has no content, so it is never opened and never becomes a
                // parent.
                if (!node.empty) {
                    pushOpenTag(index, text.sliced(node.nameStart, node.nameEnd - node.nameStart));
                    parent = index;
                }
            } else if (node.kind == XmlNode::EndTag) {
                const QStringView name = text.sliced(node.nameStart, node.nameEnd - node.nameStart);
                const std::size_t k = innermostOpenTagNamed(name);
                // An end tag that no open tag carries is skipped and leaves the tree unchanged.
                if (k == 0) {
                    note([&] {
                        return QStringLiteral("No start tag for end tag ") + quoted(name) +
                               offset(node.start);
                    });
                    continue;
                }
                const std::size_t matched = k - 1;
                const std::int32_t index = openTags_[matched].index;
                // Tags opened inside the matched one and still open are closed as never ended, and
                // their contents become children of the matched element.
                if (matched + 1 < openTags_.size()) {
                    const std::int32_t inner = openTags_.back().index;
                    note([&] {
                        return QStringLiteral("End tag ") + quoted(name) + offset(node.start + 1) +
                               QStringLiteral(" does not match start tag ") +
                               quoted(tagName(inner)) + offset(recordAt(inner).start);
                    });
                    closeNeverEnded(matched + 1, index);
                }
                ElementRecord& element = recordAt(index);
                // The length now runs from the start tag through the end of the end tag.
                element.length = std::int32_t(node.end - element.start);
                setTagLengths(index, startTagLength(index), node.end - node.start);
                popOpenTag();
                parent = element.parent;
            } else if (node.kind == XmlNode::Malformed) {
                note([&] { return node.error; });
            } else if (node.kind == XmlNode::EndOfText) {
                // Every open tag is closed as never ended, with its contents moved up to the
                // document level. An unended root with children therefore gets siblings and the
                // sibling report below.
                if (!openTags_.empty()) {
                    const std::int32_t inner = openTags_.back().index;
                    note([&] {
                        return QStringLiteral("Element ") + quoted(tagName(inner)) +
                               offset(recordAt(inner).start) + QStringLiteral(" not ended");
                    });
                    closeNeverEnded(0, 0);
                }
                break;
            }
        }
        // Its views would outlive the text they point into.
        openNames_.clear();
        namesCounted_ = false;
    }

    ElementRecord& document = recordAt(0);
    document.length = std::int32_t(n);
    document.firstChild = root;
    if (!wellFormed)
        document.flagsAndLevel |= RecordNotWellFormed;
    // These two messages replace any earlier one rather than being kept behind it.
    if (n > 0 && root == 0)
        report_ = QStringLiteral("No root element");
    else if (root != 0 && recordAt(root).nextSibling != 0)
        report_ = QStringLiteral("Root element has sibling");

    Rewind();
    // The load report goes first, so a read file shows its encoding and length before any parse
    // message.
    if (!loadReport_.isEmpty())
        report_ = report_.isEmpty() ? loadReport_ : loadReport_ + QLatin1Char(' ') + report_;
    // Success needs well-formed text and exactly one element at the document level. The sibling
    // case fails without setting RecordNotWellFormed.
    return wellFormed && root != 0 && recordAt(root).nextSibling == 0;
}

// ---- navigation ----

void XmlDocument::Rewind() {
    // Zero everywhere means nothing is selected, so the next NextChildElement starts from the
    // root.
    parentPosition_ = 0;
    currentPosition_ = 0;
    childPosition_ = 0;
    currentKind_ = 0;
}

std::int32_t XmlDocument::findSibling(std::int32_t parent, std::int32_t after,
                                      QStringView name) const {
    // An after of 0 starts at the parent's first child, and an empty name takes the next element
    // whatever it is called. Names are compared by XmlScanner, case-insensitively when noCase()
    // says so.
    std::int32_t candidate = after ? recordAt(after).nextSibling : recordAt(parent).firstChild;
    if (name.isEmpty())
        return candidate;
    for (; candidate; candidate = recordAt(candidate).nextSibling)
        if (XmlScanner::namesMatch(tagName(candidate), name, noCase()))
            return candidate;
    return 0;
}

// Moves the current element on to a later sibling under the same parent. The child position is
// reset because it belonged to the old element.
bool XmlDocument::NextElement(QStringView name) {
    const std::int32_t found = findSibling(parentPosition_, currentPosition_, name);
    if (found == 0)
        return false;
    currentPosition_ = found;
    parentPosition_ = recordAt(found).parent;
    childPosition_ = 0;
    currentKind_ = 1;
    return true;
}

bool XmlDocument::NextChildElement(QStringView name) {
    const std::int32_t parent = parentPosition_, current = currentPosition_, child = childPosition_,
                       kind = currentKind_;
    // With nothing selected, NextElement with no name selects the first element under the
    // document, which is the root.
    if (currentPosition_ == 0)
        NextElement();
    const std::int32_t found = findSibling(currentPosition_, childPosition_, name);
    if (found == 0) {
        // A failed search leaves the cursor where it was, even when it selected the root.
        parentPosition_ = parent;
        currentPosition_ = current;
        childPosition_ = child;
        currentKind_ = kind;
        return false;
    }
    childPosition_ = found;
    currentPosition_ = recordAt(found).parent;
    parentPosition_ = recordAt(currentPosition_).parent;
    currentKind_ = currentPosition_ ? 1 : 0;
    return true;
}

bool XmlDocument::EnterElement() {
    if (currentPosition_ == 0 || currentKind_ != 1)
        return false;
    // Descends into the current element: it becomes the parent, and the selected child, possibly
    // none, becomes current.
    parentPosition_ = currentPosition_;
    currentPosition_ = childPosition_;
    childPosition_ = 0;
    currentKind_ = currentPosition_ ? 1 : 0;
    return true;
}

QString XmlDocument::ChildAttribute(QStringView name) const {
    if (childPosition_ == 0 || currentKind_ != 1)
        return {};
    const ElementRecord& child = recordAt(childPosition_);
    // Takes the start tag from after '<' to its end, so the attribute scan sees the name and
    // attributes. A found value comes back with character references decoded.
    const QStringView inside =
        QStringView(text_).sliced(child.start + 1, startTagLength(childPosition_) - 1);
    const auto value = XmlScanner::attributeValue(inside, name, noCase());
    return value ? CharacterReferences::decode(*value) : QString();
}

QString XmlDocument::ChildText() const {
    if (childPosition_ == 0)
        return {};
    const ElementRecord& child = recordAt(childPosition_);
    const std::int32_t startLength = startTagLength(childPosition_);
    // Gives nothing for an element with child elements, or for one that is only its start tag,
    // whether self-closing or never ended.
    if (child.firstChild != 0 || child.length == startLength)
        return {};
    const qsizetype from = child.start + startLength;
    const qsizetype to = child.start + child.length - endTagLength(childPosition_);
    const QStringView content = QStringView(text_).sliced(from, std::max<qsizetype>(to - from, 0));
    // Plain content is decoded in one step. Content holding '<' is scanned, keeping text and CDATA
    // and skipping other markup.
    if (!content.contains(u'<'))
        return CharacterReferences::decode(content);

    QString result;
    for (qsizetype position = 0;;) {
        const XmlNode node = XmlScanner::scan(content, position);
        if (node.kind == XmlNode::EndOfText)
            break;
        position = node.end;
        if (node.kind == XmlNode::Text) {
            result +=
                CharacterReferences::decode(content.sliced(node.start, node.end - node.start));
        } else if (node.kind == XmlNode::CData) {
            // Without "<![CDATA[" and "]]>"; a section too short for both gives nothing.
            const qsizetype begin = std::min(node.start + 9, node.end - 3);
            // For "<![CDATA[x]]>" spanning 0 to 13, begin is 9 and one character, x, is taken.
            result += content.sliced(begin, node.end - 3 - begin);
        }
    }
    return result;
}

// ---- loading ----

struct XmlDocument::ReadState {
    // Flags as built during the read, copied to documentFlags_ at the end.
    int flags = 0;
    // 2 only for a UTF-16 mark; it turns the byte count into the reported length.
    int bytesPerUnit = 1;
    // The encoding name found so far; empty while none is known.
    QString encoding;
    const char* layout = nullptr;  // a 16/32-bit file without a mark, told by its first bytes
    QString readReport;
};

namespace {

struct Mark {
    QByteArrayView bytes;
    const char* name;
    int flag;
    int bytesPerUnit;
};

// UTF-32 marks go before the UTF-16 ones: FF FE 00 00 would otherwise read as UTF-16LE.
const Mark kMarks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8", XmlDocument::FlagUtf8Mark, 1},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE", 0, 1},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE", 0, 1},
    {QByteArrayView("\xFF\xFE", 2), "UTF-16LE", XmlDocument::FlagUtf16LittleEndianMark, 2},
    {QByteArrayView("\xFE\xFF", 2), "UTF-16BE", XmlDocument::FlagUtf16BigEndianMark, 2},
};

// Reads up to size bytes; -1 with errno set on failure. A file that shrank gives fewer.
qint64 readFully(int file, char* into, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(file, into + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A zero read is end of file, so a file that shrank after fstat gives a short count, not
        // an error.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

template <typename Container>
qsizetype removeZeros(Container& units) {
    // Removes every zero unit in place and truncates; the count removed goes into the read report.
    const auto end = std::remove(units.begin(), units.end(), typename Container::value_type(0));
    const qsizetype removed = units.end() - end;
    units.truncate(end - units.begin());
    return removed;
}

}  // namespace

bool XmlDocument::LoadFile(const QString& path) {
    ReadState state;
    // Mark flags from an earlier load are cleared so they describe this file only, and FlagReading
    // is set while the read runs.
    state.flags = (documentFlags_ | FlagReading) &
                  ~(FlagUtf16LittleEndianMark | FlagUtf8Mark | FlagUtf16BigEndianMark);
    text_.clear();

    // Every early failure reports the system's message for the error, empties the text and keeps
    // the flags without FlagReading.
    auto fail = [&](int error, int file) {
        const QString message = CodePage::systemMessage(error);
        if (file >= 0)
            ::close(file);
        text_.clear();
        report_ = loadReport_ = message;
        documentFlags_ = state.flags & ~FlagReading;
        return false;
    };

    // Not blocking: a FIFO in the file's place would hold the start for ever. Only a regular
    // file is read; a device such as /dev/zero never ends.
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return fail(errno, -1);
    struct stat info;
    if (::fstat(file, &info) != 0)
        return fail(errno, file);
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, file);
    if (info.st_size > MaxFileSize)
        return fail(EFBIG, file);

    qint64 bytesToRead = info.st_size;
    bool marked = false;
    if (bytesToRead > 0) {
        // At most the first 1024 bytes are sampled to find a mark or a declaration.
        QByteArray sample(qsizetype(std::min<qint64>(bytesToRead, 1024)), Qt::Uninitialized);
        const qint64 got = readFully(file, sample.data(), sample.size());
        if (got < 0)
            return fail(errno, file);
        sample.truncate(qsizetype(got));

        qint64 markLength = 0;
        // The first matching mark wins, which is why the table's order matters.
        for (const Mark& mark : kMarks) {
            if (QByteArrayView(sample).startsWith(mark.bytes)) {
                markLength = mark.bytes.size();
                state.flags |= mark.flag;
                state.bytesPerUnit = mark.bytesPerUnit;
                state.encoding = QString::fromLatin1(mark.name);
                marked = true;
                break;
            }
        }
        bytesToRead -= markLength;
        // Seeking to the mark's length both skips the mark and undoes the sample read, so the body
        // read starts at the text itself.
        if (::lseek(file, off_t(markLength), SEEK_SET) < 0)
            return fail(errno, file);

        bool unusableDeclaration = false;
        if (!marked) {
            // A declaration can only be read in the encoding the text is laid out in.
            state.layout = WideLayoutOf(sample);
            const QString head = state.layout ? CodePage::toUnicode(state.layout, sample)
                                              : QString::fromUtf8(sample);
            state.encoding = ScanEncodingDeclaration(head);
            // A declaration read from 8-bit text cannot be right about 16- or 32-bit units:
            // the file is read as 8-bit text that declares nothing, by the UTF-8 test.
            if (!state.layout && WideUnitSize(state.encoding) != 0) {
                state.encoding.clear();
                unusableDeclaration = true;
            }
            // A wide layout with no declaration is read under the layout's own name.
            if (state.encoding.isEmpty() && state.layout)
                state.encoding = QString::fromLatin1(state.layout);
        }
        // No encoding yet and a first byte of '<' count as UTF-8, unless a wide declaration was
        // just dropped. In that case DecodeTextFile's UTF-8 test decides.
        if (state.encoding.isEmpty() && !unusableDeclaration && !sample.isEmpty() &&
            sample[0] == '<')
            state.encoding = QStringLiteral("UTF-8");
    }

    // The report starts with the encoding and whether a mark named it, for example "UTF-8 BOM + ".
    QString openReport;
    if (!state.encoding.isEmpty())
        openReport =
            state.encoding + (marked ? QStringLiteral(" BOM +") : QString()) + QLatin1Char(' ');
    const bool read = DecodeTextFile(file, bytesToRead, state);
    ::close(file);
    state.flags &= ~(FlagReading | 0x20 | 0x40);
    // An encoding found only by the UTF-8 test is named after the read; with none found the text
    // is reported as ANSI.
    if (openReport.isEmpty())
        openReport =
            state.encoding.isEmpty() ? QStringLiteral("ANSI ") : state.encoding + QLatin1Char(' ');
    openReport += state.readReport;
    if (!read)
        text_.clear();
    // Also kept in loadReport_, so the next ParseDocument puts it before its own message.
    report_ = loadReport_ = openReport;
    documentFlags_ = state.flags;
    return read;
}

bool XmlDocument::DecodeTextFile(int file, qint64 n, ReadState& state) {
    // An empty file is a successful read of empty text, which LoadFile has already cleared.
    if (n == 0) {
        state.readReport = QStringLiteral("0 length ");
        return true;
    }
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    const qint64 got = readFully(file, bytes.data(), n);
    if (got < 0) {
        state.readReport = CodePage::systemMessage(errno);
        return false;
    }
    bytes.truncate(qsizetype(got));
    // A UTF-16 file of 200 bytes reports length 100; every other file reports its byte count.
    state.readReport = QStringLiteral("length %1 ").arg(bytes.size() / state.bytesPerUnit);
    auto noteNulls = [&](qsizetype removed) {
        if (removed > 0)
            state.readReport += QStringLiteral("(%1 nulls removed) ").arg(removed);
    };

    if (state.flags & (FlagUtf16LittleEndianMark | FlagUtf16BigEndianMark)) {
        // An odd trailing byte is dropped, so 201 bytes give 100 units.
        const qsizetype units = bytes.size() / 2;
        text_.resize(units);
        // Units are assembled from bytes, so the swap of a big-endian file is the same step.
        char16_t* out = reinterpret_cast<char16_t*>(text_.data());
        if (state.flags & FlagUtf16BigEndianMark)
            qFromBigEndian<char16_t>(bytes.constData(), units, out);
        else
            qFromLittleEndian<char16_t>(bytes.constData(), units, out);
        noteNulls(text_.contains(QChar(0)) ? removeZeros(text_) : 0);
        if (state.flags & FlagUtf16BigEndianMark)
            state.readReport += QStringLiteral("endian swap ");
        return true;
    }

    // 16- and 32-bit Unicode read as bytes: their zero bytes are part of the characters, so
    // zero characters are removed after the conversion instead.
    if (const char* wide = WideConverterFor(state.encoding, state.layout)) {
        text_ = CodePage::toUnicode(wide, bytes);
        noteNulls(text_.contains(QChar(0)) ? removeZeros(text_) : 0);
        state.readReport += QStringLiteral("to %1 wide chars ").arg(text_.size());
        return true;
    }

    // For 8-bit text the zero bytes are removed before conversion rather than after.
    noteNulls(std::memchr(bytes.constData(), 0, size_t(bytes.size())) ? removeZeros(bytes) : 0);
    // With no encoding known, text that passes the UTF-8 test is read as UTF-8. Text that fails
    // keeps an empty encoding, which LoadFile reports as ANSI.
    if (state.encoding.isEmpty()) {
        if (PassesUtf8Test(bytes))
            state.encoding = QStringLiteral("UTF-8");
        state.readReport += QStringLiteral("(used UTF-8 detection) ");
    }
    text_ = CodePage::toUnicode(CharsetTable::codePage(state.encoding), bytes);
    state.readReport += QStringLiteral("to %1 wide chars ").arg(text_.size());
    return true;
}
