#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<RegularFile> RegularFile::read(const QString& path, qint64 limit) {
    if (path.isEmpty() || limit < 0)
        return std::nullopt;
    // O_NONBLOCK makes the open of a FIFO return at once; the fstat below then refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    RegularFile file;
    file.size = qint64(info.st_size);
    // The size may change while we read; the limit bounds what is read whatever it becomes.
    file.bytes.resize(qsizetype(std::min(file.size, limit)));
    qsizetype done = 0;
    while (done < file.bytes.size()) {
        const ssize_t got = ::read(fd, file.bytes.data() + done, std::size_t(file.bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += qsizetype(got);
    }
    ::close(fd);
    file.bytes.truncate(done);
    if (done < qsizetype(std::min(file.size, limit)))
        file.size = done;  // shrunk while read: what was there is all there is
    return file;
}

bool RegularFile::isRegular(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}
