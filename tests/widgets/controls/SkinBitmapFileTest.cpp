// Skin pictures are read with a fast path for the plain Windows bitmaps the skins are; every
// picture must come out with exactly the pixels of Qt's own reader, whichever way it is read.
#include "controls/SkinImages.h"
#include "controls/SkinPicture.h"

#include "support/TempWorld.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

void putLE(QByteArray& bytes, qsizetype at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// An uncompressed Windows bitmap written by hand; a negative height stores the top row first.
// Every pixel tells where it lies; 32-bit pixels carry a fourth byte that means nothing.
QByteArray plainBitmap(int width, int height, int bits) {
    const int rows = std::abs(height);
    const int stride = (width * bits + 31) / 32 * 4;
    QByteArray file(54 + stride * rows, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putLE(file, 2, std::uint32_t(file.size()), 4);
    putLE(file, 10, 54, 4);
    putLE(file, 14, 40, 4);
    putLE(file, 18, std::uint32_t(width), 4);
    putLE(file, 22, std::uint32_t(height), 4);
    putLE(file, 26, 1, 2);
    putLE(file, 28, std::uint32_t(bits), 2);
    for (int row = 0; row < rows; ++row) {
        const int y = height > 0 ? rows - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            const qsizetype at = 54 + qsizetype(row) * stride + x * (bits / 8);
            file[at] = char(10 + x);           // blue
            file[at + 1] = char(100 + y);      // green
            file[at + 2] = char(200 + x + y);  // red
            if (bits == 32)
                file[at + 3] = char(0x5A);
        }
    }
    return file;
}

QByteArray writtenByQt(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QImage loaded(const QByteArray& content) {
    const QString path = TempWorld::current().root() + QStringLiteral("/skin.bmp");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    QPixmap bitmap;
    LoadPictureFile(path, bitmap);
    return bitmap.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage readByQt(const QByteArray& content) {
    return QImage::fromData(content, "BMP").convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(SkinBitmapFile, EveryKindOfBitmapHasThePixelsQtsReaderGives) {
    QImage palette(7, 3, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            palette.setPixel(x, y, (x + y) % 2);
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"24 bits, rows padded, bottom up", plainBitmap(5, 3, 24)},
        {"24 bits, top down", plainBitmap(6, -4, 24)},
        {"32 bits, bottom up", plainBitmap(3, 5, 32)},
        {"32 bits, top down", plainBitmap(2, -2, 32)},
        {"written by Qt", writtenByQt(QImage::fromData(plainBitmap(9, 4, 24)))},
        {"with a palette", writtenByQt(palette)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = readByQt(c.content);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(loaded(c.content) == expected);
    }
}

// What the fast path does not take whole goes to Qt's reader, which makes of it what it can.
TEST(SkinBitmapFile, ADamagedBitmapIsLeftToQtsReader) {
    QByteArray cut = plainBitmap(40, 30, 24);
    cut.truncate(cut.size() / 2);
    EXPECT_EQ(loaded(cut).size(), readByQt(cut).size());
    QByteArray wide = plainBitmap(4, 4, 24);
    putLE(wide, 18, 0x7FFFFFFF, 4);
    EXPECT_EQ(loaded(wide).isNull(), readByQt(wide).isNull());
    EXPECT_TRUE(loaded(QByteArray("BM")).isNull());
}

// A picture read where the controls cut it gives every area exactly as cutting it from the
// whole decoded picture does, also areas that reach outside it or hold nothing.
TEST(SkinBitmapFile, AreasCutFromTheFileAreThoseOfTheWholePicture) {
    const QRect areas[] = {
        {0, 0, 9, 6},  // all of it
        {2, 1, 4, 3},   {8, 5, 1, 1},
        {0, 3, 9, 1},   {6, 4, 5, 5},  // reaching past the right and bottom edges
        {-2, -1, 3, 3}, {3, 2, 0, 4},  // reaching past the left and top; empty
    };
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"24 bits, bottom up", plainBitmap(9, 6, 24)},
        {"24 bits, top down", plainBitmap(9, -6, 24)},
        {"32 bits, bottom up", plainBitmap(9, 6, 32)},
        {"left to Qt's reader",
         writtenByQt(readByQt(plainBitmap(9, 6, 24)).convertToFormat(QImage::Format_Indexed8))},
    };
    for (const auto& c : cases) {
        const QString path = TempWorld::current().root() + QStringLiteral("/skin.bmp");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        QPixmap whole;
        ASSERT_EQ(LoadPictureFile(path, whole), QSize(9, 6)) << c.name;
        const SkinPicture picture = SkinPicture::fromFile(path);
        EXPECT_EQ(picture.size(), QSize(9, 6)) << c.name;
        EXPECT_EQ(picture.whole().toImage(), whole.toImage()) << c.name;
        for (const QRect& area : areas) {
            SCOPED_TRACE(std::string(c.name) + ", area at " + std::to_string(area.x()) + "," +
                         std::to_string(area.y()) + " " + std::to_string(area.width()) + "x" +
                         std::to_string(area.height()));
            QPixmap expected(2, 2);
            QPixmap cut(2, 2);
            CopyBitmapRect(expected, whole, area.left(), area.top(), area.left() + area.width(),
                           area.top() + area.height());
            picture.cut(cut, area.left(), area.top(), area.left() + area.width(),
                        area.top() + area.height());
            EXPECT_EQ(cut.isNull(), expected.isNull());
            EXPECT_EQ(cut.toImage(), expected.toImage());
        }
    }
}

TEST(SkinBitmapFile, AMissingPictureCutsNothing) {
    const SkinPicture picture =
        SkinPicture::fromFile(TempWorld::current().root() + QStringLiteral("/none.bmp"));
    EXPECT_TRUE(picture.isNull());
    QPixmap target(3, 3);
    target.fill(Qt::red);
    picture.cut(target, 0, 0, 2, 2);
    EXPECT_EQ(target.size(), QSize(3, 3));
    EXPECT_EQ(target.toImage().pixel(2, 2), QColor(Qt::red).rgb());
}
