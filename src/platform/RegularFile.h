#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a file the user's folders hold, safe against whatever else lies there: the open never
// blocks (a FIFO in place of a file would hang the caller for ever), only a regular file is read
// (a device such as /dev/zero never ends), and no more is read than the caller's format can hold.
struct RegularFile {
    QByteArray bytes;  // the first min(size, limit) bytes
    qint64 size = 0;   // the file's whole size, so a caller can tell a longer file from one that fits

    bool longerThan(qint64 limit) const { return size > limit; }

    // Empty when the path is missing, is not a regular file, or cannot be read.
    static std::optional<RegularFile> read(const QString& path, qint64 limit);

    // Whether the path names a regular file (links followed); never opens it.
    static bool isRegular(const QString& path);
};
