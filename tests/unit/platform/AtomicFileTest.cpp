/*
 * Tests AtomicFile's writes under a fresh temporary folder that SetUp recreates for every test.
 * replaceThroughLinks follows a chain of symbolic links to the real file and replaces it while the
 * links stay links. The file keeps its mode, or a new file takes its mode from the umask, and no
 * temporary file is left behind. It fails on link loops, folders, missing folders, files without a
 * write bit, FIFOs and devices. In a folder that may not be written it writes the file in place.
 * Tail::Keep keeps the old bytes beyond the new content, holes included, up to MaxKeptTailData.
 * removeStaleTemporaries deletes only old temporaries of its own name pattern.
 */
#include "platform/AtomicFile.h"

#include "support/AsOrdinaryUser.h"
#include "support/FileBytes.h"
#include "support/TempWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

namespace {
// lstat, so a link reports itself and not its target; if the call fails, the zeroed struct gives
// mode 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

class AtomicFileTest : public ::testing::Test {
protected:
    // Removes what an earlier test left and recreates the real and links folders, so every test
    // starts from an empty tree.
    void SetUp() override {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + "/real");
        QDir().mkpath(dir + "/links");
    }
    const QString dir = TempWorld::current().root() + "/atomic";
};
}  // namespace

TEST_F(AtomicFileTest, ReplacesTheRealFileBehindLinksAndKeepsItsMode) {
    const QString real = dir + "/real/Profile 1.pro";
    writeRaw(real, "old");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    // links/a -> b (relative) -> ../real/Profile 1.pro, through a linked folder as well.
    ASSERT_EQ(::symlink("../real", QFile::encodeName(dir + "/links/folder").constData()), 0);
    // Resolved by the file system, links/folder/.. is dir itself, because folder points to
    // dir/real. Resolved by text, it would be links/real, which does not exist. So this only works
    // if the links are followed, not the path text.
    ASSERT_EQ(
        ::symlink("folder/../real/Profile 1.pro", QFile::encodeName(dir + "/links/b").constData()),
        0);
    ASSERT_EQ(::symlink("b", QFile::encodeName(dir + "/links/a").constData()), 0);

    ASSERT_TRUE(AtomicFile::replaceThroughLinks(dir + "/links/a", "new"));
    EXPECT_EQ(fileBytes(real), "new");
    EXPECT_EQ(modeOf(real) & 07777, 0640u);
    EXPECT_TRUE(S_ISLNK(modeOf(dir + "/links/a")));
    EXPECT_TRUE(S_ISLNK(modeOf(dir + "/links/b")));
    // Hidden is listed as well, so a leftover temporary file, whose name starts with a dot, would
    // show up here.
    EXPECT_EQ(QDir(dir + "/real").entryList(QDir::Files | QDir::Hidden),
              QStringList{"Profile 1.pro"});  // no temporary file left behind
}

// With umask 027 a new file gets 0666 & ~027 = 0640. The dangling link's target is created behind
// it, and the link stays a link.
TEST_F(AtomicFileTest, NewFilesGetTheUmaskModeAndADanglingLinkIsFilledIn) {
    const mode_t previous = ::umask(027);
    ASSERT_TRUE(AtomicFile::replaceThroughLinks(dir + "/real/new.ini", "x"));
    ASSERT_EQ(
        ::symlink("../real/target.pro", QFile::encodeName(dir + "/links/dangling").constData()), 0);
    ASSERT_TRUE(AtomicFile::replaceThroughLinks(dir + "/links/dangling", "y"));
    ::umask(previous);

    // Checked after the umask is restored, but the file was created while 027 was in force.
    EXPECT_EQ(modeOf(dir + "/real/new.ini") & 07777, 0640u);
    EXPECT_EQ(fileBytes(dir + "/real/target.pro"), "y");
    EXPECT_TRUE(S_ISLNK(modeOf(dir + "/links/dangling")));
}

// A loop of two links, a folder and a file in a missing folder all fail; the folder is left as it
// was.
TEST_F(AtomicFileTest, LinkLoopsFoldersAndMissingFoldersFail) {
    ASSERT_EQ(::symlink("loop2", QFile::encodeName(dir + "/links/loop1").constData()), 0);
    ASSERT_EQ(::symlink("loop1", QFile::encodeName(dir + "/links/loop2").constData()), 0);
    EXPECT_FALSE(AtomicFile::replaceThroughLinks(dir + "/links/loop1", "x"));
    EXPECT_FALSE(AtomicFile::replaceThroughLinks(dir + "/real", "x"));
    EXPECT_FALSE(AtomicFile::replaceThroughLinks(dir + "/missing/file", "x"));
    EXPECT_TRUE(QFileInfo(dir + "/real").isDir());
}

// replace takes no links and gives mode 0600, unlike the umask-derived mode that
// replaceThroughLinks gives.
TEST_F(AtomicFileTest, PrivateReplaceStaysForTheSettingsValues) {
    const QString value = dir + "/real/KeySetting";
    ASSERT_TRUE(AtomicFile::replace(value, "v"));
    EXPECT_EQ(modeOf(value) & 07777, 0600u);
}

namespace {
off_t allocatedBytes(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // st_blocks counts 512-byte units, as it does on Linux.
    return off_t(info.st_blocks) * 512;
}

off_t sizeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_size;
}

// Bytes at an offset of a file, read past the code under test.
QByteArray bytesAt(const QString& path, qint64 at, qint64 count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(at))
        return {};
    return file.read(count);
}

// A file of `size` bytes whose content is only `head` at 0 and `marker` at its very end; the
// rest is a hole.
void writeSparse(const QString& path, const QByteArray& head, off_t size,
                 const QByteArray& marker) {
    // Writing the marker after seeking past the end leaves a gap that the file system can keep as
    // a hole, and the file ends up exactly `size` bytes long.
    writeRaw(path, head);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(size - marker.size()));
    ASSERT_EQ(file.write(marker), marker.size());
}
}  // namespace

// Tried straight and through a link, and with both tail modes. Every attempt must fail with EACCES
// and leave the content, the mode and the folder listing unchanged.
TEST_F(AtomicFileTest, AFileTheUserMayNotWriteIsNeverReplaced) {
    // The read-only mark (no write bit) binds whoever runs the tool, root included, as it
    // does an open for writing by an ordinary user.
    const QString real = dir + "/real/locked.pro";
    writeRaw(real, "kept");
    ::chmod(QFile::encodeName(real).constData(), 0444);
    ASSERT_EQ(::symlink("../real/locked.pro", QFile::encodeName(dir + "/links/l").constData()), 0);

    for (const QString& path : {real, dir + "/links/l"}) {
        for (const auto tail : {AtomicFile::Tail::Drop, AtomicFile::Tail::Keep}) {
            // Reset, so that the check sees the errno of this call only.
            errno = 0;
            EXPECT_FALSE(AtomicFile::replaceThroughLinks(path, "new", tail));
            EXPECT_EQ(errno, EACCES);
        }
    }
    EXPECT_EQ(fileBytes(real), "kept");
    EXPECT_EQ(modeOf(real) & 07777, 0444u);
    EXPECT_EQ(QDir(dir + "/real").entryList(QDir::Files | QDir::Hidden), QStringList{"locked.pro"});

    // FIFOs and devices are never written either (nor opened for it, which would block).
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/real/fifo").constData(), 0644), 0);
    EXPECT_FALSE(AtomicFile::replaceThroughLinks(dir + "/real/fifo", "x"));
    EXPECT_FALSE(AtomicFile::replaceThroughLinks("/dev/null", "x"));
}

// Ownership goes to the ordinary user before the folder is made 0555. With Keep, "NEW" overwrites
// the first three bytes, giving "NEW content and an old tail"; with Drop, the file is cut to
// "[S]\n".
TEST_F(AtomicFileTest, InAFolderThatMayNotBeWrittenAWritableFileIsWrittenInPlace) {
    using namespace ordinary_user;
    const QString folder = dir + "/readonly";
    const QString file = folder + "/Profile 1.pro", other = folder + "/other.ini";
    QDir().mkpath(folder);
    writeRaw(file, "old content and an old tail");
    writeRaw(other, "a much longer old ini file");
    for (const QString& path : {file, other, folder})
        giveToOrdinaryUser(path, TempWorld::current().root());
    ::chmod(QFile::encodeName(folder).constData(), 0555);

    // When run as root, the steps run in a child process, so their checks are joined into one bool
    // instead of separate EXPECTs.
    EXPECT_TRUE(run([&] {
        return AtomicFile::replaceThroughLinks(file, "NEW", AtomicFile::Tail::Keep) &&
               AtomicFile::replaceThroughLinks(other, "[S]\n", AtomicFile::Tail::Drop) &&
               // A new file cannot be made there at all.
               !AtomicFile::replaceThroughLinks(folder + "/new.pro", "x") && errno == EACCES;
    }));
    EXPECT_EQ(fileBytes(file), "NEW content and an old tail");
    EXPECT_EQ(fileBytes(other), "[S]\n");
    EXPECT_FALSE(QFile::exists(folder + "/new.pro"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// The file is 1 GiB with 4096 'o' bytes at its head. Writing 3000 'n' bytes keeps the tail, so the
// first 4096 bytes are 3000 'n' followed by 1096 'o'. The middle stays zero, and less than 1 MiB
// is allocated.
TEST_F(AtomicFileTest, AKeptTailStaysWithItsHolesWithoutBeingCopiedWhole) {
    // A gigabyte that is almost all hole: the save keeps the marker at its end and the file
    // sparse; a copy of the hole would take a gigabyte of disk.
    const QString path = dir + "/real/huge.pro";
    const off_t size = off_t(1) << 30;
    writeSparse(path, QByteArray(4096, 'o'), size, "the end");
    ::chmod(QFile::encodeName(path).constData(), 0640);

    ASSERT_TRUE(
        AtomicFile::replaceThroughLinks(path, QByteArray(3000, 'n'), AtomicFile::Tail::Keep));
    EXPECT_EQ(sizeOf(path), size);
    EXPECT_EQ(bytesAt(path, 0, 4096), QByteArray(3000, 'n') + QByteArray(1096, 'o'));
    EXPECT_EQ(bytesAt(path, size - 7, 7), "the end");
    EXPECT_EQ(bytesAt(path, size / 2, 4), QByteArray(4, '\0'));
    EXPECT_LT(allocatedBytes(path), off_t(1) << 20);
    EXPECT_EQ(modeOf(path) & 07777, 0640u);

    // A tail shorter than the content, or none: the content alone.
    writeRaw(path, "short");
    ASSERT_TRUE(AtomicFile::replaceThroughLinks(path, "longer content", AtomicFile::Tail::Keep));
    EXPECT_EQ(fileBytes(path), "longer content");
    ASSERT_TRUE(AtomicFile::replaceThroughLinks(dir + "/real/fresh", "x", AtomicFile::Tail::Keep));
    EXPECT_EQ(fileBytes(dir + "/real/fresh"), "x");
}

TEST_F(AtomicFileTest, ATailOfMoreDataThanTheBoundIsRefusedAndLeftAlone) {
    const QString path = dir + "/real/dense.pro";
    writeRaw(path, "head");
    // Allocated without being written, as a file full of data is.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Allocates 2<<20 bytes, that is 2 MiB, beyond MaxKeptTailData, so a kept tail would be over
    // the bound without the test writing any data.
    const int allocated = ::posix_fallocate(fd, 0, off_t(AtomicFile::MaxKeptTailData) + (2 << 20));
    ::close(fd);
    if (allocated != 0)
        GTEST_SKIP() << "the file system cannot allocate a file without writing it";
    const off_t before = sizeOf(path);

    errno = 0;
    // The kept tail would be over the bound, so the call fails with EFBIG and the file keeps both
    // its head and its size.
    EXPECT_FALSE(AtomicFile::replaceThroughLinks(path, "HEAD", AtomicFile::Tail::Keep));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(bytesAt(path, 0, 4), "head");
    EXPECT_EQ(sizeOf(path), before);
    // Replacing it whole costs nothing more than any write.
    EXPECT_TRUE(AtomicFile::replaceThroughLinks(path, "HEAD"));
    EXPECT_EQ(fileBytes(path), "HEAD");
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfOursAreRemovedAndNothingElse) {
    const QString folder = dir + "/real";
    // For an old entry, the access and change times are set 3600 seconds back with
    // AT_SYMLINK_NOFOLLOW, to before the process started.
    const auto make = [&](const QString& name, bool old) {
        writeRaw(folder + "/" + name, "x");
        if (old) {
            // Changed a minute before this process started.
            const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(folder + "/" + name).constData(), times,
                        AT_SYMLINK_NOFOLLOW);
        }
    };
    // These three match the pattern: a leading dot, a name, ".halda-" and six lowercase letters or
    // digits, in a regular file older than the process.
    make(".KeySetting.halda-a1b2c3", true);
    make(".Profile 1.pro.halda-zz0099", true);
    make(".Profile.ini.halda-000000", true);
    // A write of the running process (changed after it started) is never touched.
    make(".Profile 2.pro.halda-abcdef", false);
    // Names that are not ours.
    make(".Profile 1.pro.bak", true);
    make("Profile 1.pro.halda-abcdef", true);
    make(".x.halda-ABCDEF", true);
    make(".x.halda-abcdefg", true);
    make(".halda-abcdef", true);
    make("Profile 1.pro", true);
    ASSERT_EQ(
        ::symlink("Profile 1.pro", QFile::encodeName(folder + "/.link.halda-abcdef").constData()),
        0);
    QDir().mkpath(folder + "/.dir.halda-abcdef");

    // Only the three old matching files are removed. A recent one, a .bak file, a name without the
    // dot, uppercase, seven characters, an empty name, a plain file, a link and a folder all stay.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(folder), 3);
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{".Profile 1.pro.bak", ".Profile 2.pro.halda-abcdef", ".dir.halda-abcdef",
                           ".halda-abcdef", ".link.halda-abcdef", ".x.halda-ABCDEF",
                           ".x.halda-abcdefg", "Profile 1.pro", "Profile 1.pro.halda-abcdef"}));
    // A missing folder removes nothing and gives 0.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir + "/missing"), 0);
}
