#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
// When this process started, as far as its files can tell: set as the library is loaded.
const timespec processStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

const QByteArray TemporaryMark = ".halda-";
constexpr int TemporaryLetters = 6;
// The target's name is cut in the temporary file's name, which must stay within NAME_MAX.
constexpr qsizetype MaxNameInTemporary = 200;
// Allocation rounds every part of a file up to whole blocks: what a kept tail may take beyond
// its data.
constexpr off_t BlockSlack = 65536;

// Closes a descriptor on every way out, keeping errno as the failure set it.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }
    // Closes now, reporting whether the close worked.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

void unlinkKeepingErrno(const QByteArray& path) {
    const int saved = errno;
    ::unlink(path.constData());
    errno = saved;
}

bool writeAllAt(int fd, const char* data, qsizetype size, off_t at) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, std::size_t(size), at);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
        at += written;
    }
    return true;
}

void syncDirectory(const QByteArray& directory) {
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Creates a new temporary file beside the target with a name of our own; -1 with errno set
// when none can be made.
int makeTemporary(const QFileInfo& target, mode_t mode, QByteArray& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray prefix = QFile::encodeName(target.absolutePath()) + "/." +
                              QFile::encodeName(target.fileName()).left(MaxNameInTemporary) +
                              TemporaryMark;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < TemporaryLetters; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Syncs the written temporary file and moves it over the target; the temporary file is gone
// afterwards whatever happens.
bool commit(Fd& fd, const QByteArray& temporary, const QFileInfo& target) {
    const bool synced = ::fsync(fd.get()) == 0;
    const bool closed = fd.close();
    if (!synced || !closed ||
        ::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
            0) {
        unlinkKeepingErrno(temporary);
        return false;
    }
    syncDirectory(QFile::encodeName(target.absolutePath()));
    return true;
}

// Copies [from, size) of one file into another at the same offsets, skipping holes, which
// the destination (already of the full size) keeps as holes. More data than the budget (a
// file system that cannot tell holes from data, or a file that grew meanwhile) fails with
// EFBIG.
bool copyRange(int in, int out, off_t from, off_t size, off_t budget) {
    std::vector<char> buffer;
    off_t at = from;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                return true;  // only a hole up to the end
            data = at;        // no way to tell holes: copy everything
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            hole = size;
        hole = std::min(hole, size);
        budget -= hole - data;
        if (budget < 0) {
            errno = EFBIG;
            return false;
        }
        while (data < hole) {
            loff_t inAt = data, outAt = data;
            ssize_t copied = ::copy_file_range(in, &inAt, out, &outAt, std::size_t(hole - data), 0);
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // The kernel cannot copy between these two: through a buffer, in pieces.
                buffer.resize(1 << 20);
                copied =
                    ::pread(in, buffer.data(),
                            std::size_t(std::min<off_t>(off_t(buffer.size()), hole - data)), data);
                if (copied > 0 && !writeAllAt(out, buffer.data(), copied, data))
                    return false;
            }
            if (copied < 0)
                return false;
            if (copied == 0)
                return true;  // the file shrank meanwhile: what is there is all there is
            data += copied;
        }
        at = hole;
    }
    return true;
}

// The content over the first bytes of the file itself, for a folder that holds no file of
// ours: not atomic, but what any program that opens the file for writing does.
bool writeInPlace(const QByteArray& real, const QByteArray& content, AtomicFile::Tail tail) {
    Fd fd(::open(real.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (!writeAllAt(fd.get(), content.constData(), content.size(), 0))
        return false;
    if (tail == AtomicFile::Tail::Drop && ::ftruncate(fd.get(), off_t(content.size())) != 0)
        return false;
    return ::fsync(fd.get()) == 0 && fd.close();
}

bool noTemporaryCanBeMade(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}
}  // namespace

bool AtomicFile::replace(const QString& path, const QByteArray& content) {
    const QFileInfo target(path);
    QByteArray temporary;
    // Settings files are the user's own and stay readable by the user only.
    Fd fd(makeTemporary(target, 0600, temporary));
    if (fd.get() < 0)
        return false;
    if (!writeAllAt(fd.get(), content.constData(), content.size(), 0)) {
        fd.reset();
        unlinkKeepingErrno(temporary);
        return false;
    }
    return commit(fd, temporary, target);
}

bool AtomicFile::replaceThroughLinks(const QString& path, const QByteArray& content, Tail tail) {
    const QString real = resolveLinks(path);
    if (real.isEmpty()) {
        errno = ELOOP;
        return false;
    }
    const QFileInfo target(real);
    const QByteArray realName = QFile::encodeName(real);

    // The existing file, opened once so that its mode and its tail come from the same file
    // even if another one is put in its place meanwhile.
    Fd existing(::open(realName.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (existing.get() < 0 && errno != ENOENT) {
        // A file we may not even read is certainly not ours to replace.
        return false;
    }
    if (existing.get() >= 0) {
        if (::fstat(existing.get(), &info) != 0)
            return false;
        if (!S_ISREG(info.st_mode)) {
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        // The mode's write bits are the read-only mark; they bind root as well.
        if ((info.st_mode & 0222) == 0 || ::access(realName.constData(), W_OK) != 0) {
            errno = EACCES;
            return false;
        }
    }
    const off_t keptEnd = existing.get() >= 0 && tail == Tail::Keep ? info.st_size : 0;
    const bool keepsTail = keptEnd > off_t(content.size());
    // What the file has allocated is a bound on its data.
    if (keepsTail && info.st_blocks * 512 > off_t(content.size()) + MaxKeptTailData + BlockSlack) {
        errno = EFBIG;
        return false;
    }

    QByteArray temporary;
    // Created like any new file, so the umask applies; an existing file's mode is copied
    // over below.
    Fd fd(makeTemporary(target, 0666, temporary));
    if (fd.get() < 0) {
        if (existing.get() >= 0 && noTemporaryCanBeMade(errno))
            return writeInPlace(realName, content, tail);
        return false;
    }
    const auto fail = [&] {
        fd.reset();
        unlinkKeepingErrno(temporary);
        return false;
    };
    if (existing.get() >= 0) {
        // The group may differ from ours (a shared folder); keeping it is worth a try only.
        [[maybe_unused]] const int owned = ::fchown(fd.get(), info.st_uid, info.st_gid);
        if (::fchmod(fd.get(), info.st_mode & 07777) != 0)
            return fail();
    }
    if (!writeAllAt(fd.get(), content.constData(), content.size(), 0))
        return fail();
    if (keepsTail && (::ftruncate(fd.get(), keptEnd) != 0 ||
                      !copyRange(existing.get(), fd.get(), off_t(content.size()), keptEnd,
                                 MaxKeptTailData + BlockSlack)))
        return fail();
    existing.reset();
    return commit(fd, temporary, target);
}

QString AtomicFile::resolveLinks(const QString& path) {
    // Each hop is taken from the real folder that holds the link, as the kernel takes it, so
    // ".." in a link's target means what it means to the kernel.
    const auto inRealFolder = [](const QByteArray& file) -> QByteArray {
        const qsizetype slash = file.lastIndexOf('/');
        const QByteArray folder = slash <= 0 ? QByteArray("/") : file.left(slash);
        char* real = ::realpath(folder.constData(), nullptr);
        if (!real)
            return file;  // a folder that does not exist: nothing can be made there anyway
        QByteArray resolved(real);
        std::free(real);
        if (!resolved.endsWith('/'))
            resolved += '/';
        return resolved + file.mid(slash + 1);
    };

    QByteArray current = inRealFolder(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    // The kernel gives up after 40 links as well.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return QFile::decodeName(current);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.constData(), target.data(), target.size());
        if (length <= 0 || length >= target.size())
            return {};
        target.truncate(length);
        if (!target.startsWith('/'))
            target = current.left(current.lastIndexOf('/') + 1) + target;
        current = inRealFolder(target);
    }
    return {};
}

bool AtomicFile::isTemporaryName(const QByteArray& fileName) {
    const qsizetype mark = fileName.size() - TemporaryLetters - TemporaryMark.size();
    if (mark < 2 || !fileName.startsWith('.') ||
        fileName.mid(mark, TemporaryMark.size()) != TemporaryMark)
        return false;
    return std::all_of(fileName.end() - TemporaryLetters, fileName.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

int AtomicFile::removeStaleTemporaries(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name))
            continue;
        struct stat info {};
        // Never through a link: only a file of ours lying in this very folder.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const bool older = info.st_mtim.tv_sec < processStart.tv_sec ||
                           (info.st_mtim.tv_sec == processStart.tv_sec &&
                            info.st_mtim.tv_nsec < processStart.tv_nsec);
        if (older && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
