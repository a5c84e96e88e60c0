/*
 * Tests that RegularFile::read returns at most the given number of bytes while reporting the
 * file's whole size, and that it refuses FIFOs, devices, folders, missing and empty paths without
 * blocking.
 */
#include "platform/RegularFile.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& content) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(RegularFileTest, ReadsAtMostTheLimitAndTellsTheWholeSize) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "value", QByteArray("0123456789"));
    const auto whole = RegularFile::read(path, 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bytes, QByteArray("0123456789"));
    // A size equal to the limit is not longer than it.
    EXPECT_FALSE(whole->longerThan(10));

    const auto cut = RegularFile::read(path, 4);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->bytes, QByteArray("0123"));
    // Only four bytes are read, yet size reports all ten.
    EXPECT_EQ(cut->size, 10);
    EXPECT_TRUE(cut->longerThan(4));
}

TEST(RegularFileTest, RefusesWhatIsNoRegularFileWithoutBlocking) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(RegularFile::read(fifo, 100));  // an open that blocked would hang here
    EXPECT_FALSE(RegularFile::isRegular(fifo));
    EXPECT_FALSE(RegularFile::read(QStringLiteral("/dev/zero"), 100));
    EXPECT_FALSE(RegularFile::read(dir.path(), 100));
    EXPECT_FALSE(RegularFile::read(dir.filePath(QStringLiteral("missing")), 100));
    EXPECT_FALSE(RegularFile::read(QString(), 100));
}

}  // namespace
