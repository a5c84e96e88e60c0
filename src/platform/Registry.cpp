/*
 * Maps a backslash-separated key path onto a folder under configHome() and each value onto one
 * file in that folder. openKey and createKey build a Registry from keyDirectory. queryValue and
 * setValue reach a file only through valuePath, which refuses any name that is not a single plain
 * file name. Values are read through RegularFile, with a limit of the header plus the caller's
 * buffer, and written through AtomicFile::replace; after a successful write the test observer, if
 * one is set, is given the path.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

namespace {
// Bytes of the little-endian type code that starts every value file.
constexpr std::size_t kTypeHeaderSize = 4;

// A function-local static, so the observer exists on first use; it stays empty, and so is never
// called, until setWriteObserverForTesting sets it.
std::function<void(const QString&)>& writeObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

// Refuses "", ".", "..", '/' and NUL, so a name always stays one entry inside its own folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
}  // namespace

QString Registry::keyDirectory(const QString& keyPath) {
    // Empty parts are dropped, so "\Software\\A\B\" maps like "Software\A\B", which is
    // <configHome>/A/B; the leading "Software" is dropped in any case.
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() &&
        parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // A path of only "Software", or of nothing, names no folder.
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts)
        if (!isPlainName(part))
            return {};
    return Paths::configHome() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

std::optional<Registry> Registry::openKey(const QString& keyPath) {
    const QString directory = keyDirectory(keyPath);
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return std::nullopt;
    return Registry(directory);
}

std::optional<Registry> Registry::createKey(const QString& keyPath) {
    const QString directory = keyDirectory(keyPath);
    if (directory.isEmpty() || !Paths::makeDirectories(directory) || !QFileInfo(directory).isDir())
        return std::nullopt;
    return Registry(directory);
}

QString Registry::valuePath(const QString& name) const {
    if (directory_.isEmpty() || !isPlainName(name))
        return {};
    return directory_ + QLatin1Char('/') + name;
}

std::optional<Registry::ValueInfo> Registry::queryValue(const QString& name,
                                                        std::span<std::uint8_t> buffer) const {
    const QString path = valuePath(name);
    if (path.isEmpty())
        return std::nullopt;
    // Only a regular file, opened without blocking: a FIFO or a device in a value's place
    // reads as a missing value. No more than the caller's buffer holds is read.
    const auto file = RegularFile::read(path, qint64(kTypeHeaderSize + buffer.size()));
    if (!file || file->longerThan(qint64(kTypeHeaderSize + buffer.size())))
        return std::nullopt;
    const QByteArray& bytes = file->bytes;
    if (bytes.size() < qsizetype(kTypeHeaderSize))
        return std::nullopt;
    const std::size_t dataSize = std::size_t(bytes.size()) - kTypeHeaderSize;

    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    ValueInfo info;
    // Low byte first: bytes 04 00 00 00 give type 4.
    info.type = std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 |
                std::uint32_t(raw[3]) << 24;
    info.size = dataSize;
    // The size check above keeps dataSize <= buffer.size(), so this copy fits.
    if (dataSize > 0)
        std::memcpy(buffer.data(), raw + kTypeHeaderSize, dataSize);
    return info;
}

bool Registry::setValue(const QString& name, std::uint32_t type,
                        std::span<const std::uint8_t> data) {
    const QString path = valuePath(name);
    // A key whose folder has gone since it was opened fails here rather than being made again.
    if (path.isEmpty() || !QFileInfo(directory_).isDir())
        return false;
    QByteArray bytes;
    bytes.reserve(qsizetype(kTypeHeaderSize + data.size()));
    // Low byte first, matching how queryValue decodes it.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((type >> shift) & 0xFF));
    bytes.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    const bool written = AtomicFile::replace(path, bytes);
    if (written && writeObserver())
        writeObserver()(path);
    return written;
}

void Registry::setWriteObserverForTesting(std::function<void(const QString& valuePath)> observer) {
    writeObserver() = std::move(observer);
}
