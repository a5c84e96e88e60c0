#include "controls/SkinPicture.h"

#include "controls/SkinImages.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::uint32_t readLE(const uchar* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Where the pixels of a Windows bitmap of the kind the skins are lie in its file: uncompressed,
// 24 or 32 bits per pixel. Qt's reader converts such a file pixel by pixel through colour
// masks; taking the rows as they lie is several times faster. Everything else (other depths,
// palettes, compression, damage) is left to Qt's reader.
struct PlainLayout {
    qsizetype dataOffset = 0;
    int width = 0;
    int rows = 0;
    bool bottomUp = true;  // a positive height stores the bottom row first
    qsizetype stride = 0;
    int step = 0;  // bytes per pixel
};

std::optional<PlainLayout> plainLayout(const uchar* file, qsizetype size) {
    constexpr qsizetype FileHeader = 14, InfoHeader = 40;
    if (size < FileHeader + InfoHeader || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const qsizetype dataOffset = readLE(file + 10, 4);
    const std::int32_t width = std::int32_t(readLE(file + 18, 4));
    const std::int32_t height = std::int32_t(readLE(file + 22, 4));
    const std::uint32_t planes = readLE(file + 26, 2);
    const std::uint32_t bits = readLE(file + 28, 2);
    const std::uint32_t compression = readLE(file + 30, 4);
    constexpr std::int32_t Limit = 1 << 14;
    if (readLE(file + 14, 4) < InfoHeader || planes != 1 || (bits != 24 && bits != 32) ||
        compression != 0 || width <= 0 || width > Limit || height == 0 || height > Limit ||
        height < -Limit)
        return std::nullopt;
    PlainLayout layout;
    layout.dataOffset = dataOffset;
    layout.width = width;
    layout.rows = std::abs(height);
    layout.bottomUp = height > 0;
    layout.stride = (qsizetype(width) * bits + 31) / 32 * 4;
    layout.step = int(bits / 8);
    if (dataOffset < FileHeader + InfoHeader || dataOffset + layout.stride * layout.rows > size)
        return std::nullopt;
    return layout;
}

std::uint32_t word(const uchar* bytes) {
    return qFromLittleEndian<std::uint32_t>(bytes);
}

// One row of 24-bit pixels (blue, green, red) as 32-bit ones. Three words hold four pixels; a
// word is read only where a whole one lies within the row, as the last row may end the file.
// Built a second time for processors with AVX2, where the compiler does several pixels at once:
// the skins of the main window are most of what a start decodes.
__attribute__((target_clones("avx2", "default"))) void widenRow(const uchar* __restrict from,
                                                                QRgb* __restrict to, int width) {
    int x = 0;
    for (; x + 4 < width; x += 4, from += 12) {
        const std::uint32_t a = word(from), b = word(from + 4), c = word(from + 8);
        to[x] = 0xFF000000u | a;
        to[x + 1] = 0xFF000000u | a >> 24 | b << 8;
        to[x + 2] = 0xFF000000u | b >> 16 | c << 16;
        to[x + 3] = 0xFF000000u | c >> 8;
    }
    for (; x < width; ++x, from += 3)
        to[x] = qRgb(from[2], from[1], from[0]);
}

// The area of the picture, which must lie inside it, as 32-bit pixels.
QImage decodeArea(const uchar* file, const PlainLayout& layout, const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const uchar* const data = file + layout.dataOffset;
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y) {
        const int row = area.top() + y;
        const uchar* from = data + (layout.bottomUp ? layout.rows - 1 - row : row) * layout.stride +
                            qsizetype(area.left()) * layout.step;
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (layout.step == 3) {
            widenRow(from, to, width);
            continue;
        }
        // Blue, green, red and a fourth byte that plays no part.
        for (int x = 0; x < width; ++x, from += 4)
            to[x] = 0xFF000000u | word(from);
    }
    return image;
}

}  // namespace

struct SkinPicture::MappedBitmap {
    QFile file;
    const uchar* bytes = nullptr;
    PlainLayout layout;

    QRect rect() const { return QRect(0, 0, layout.width, layout.rows); }
};

SkinPicture::SkinPicture(const QPixmap& decoded) : decoded_(decoded) {}

SkinPicture SkinPicture::fromFile(const QString& path) {
    SkinPicture picture;
    auto mapped = std::make_shared<MappedBitmap>();
    mapped->file.setFileName(path);
    if (!mapped->file.open(QIODevice::ReadOnly))
        return picture;
    const qint64 size = mapped->file.size();
    // Mapped, the file is read from the page cache where it lies: nothing is copied, and an
    // area a control never takes is never touched.
    mapped->bytes = size > 0 ? mapped->file.map(0, size) : nullptr;
    if (mapped->bytes)
        if (const std::optional<PlainLayout> layout = plainLayout(mapped->bytes, size)) {
            mapped->layout = *layout;
            picture.mapped_ = std::move(mapped);
            return picture;
        }
    // Any format Qt decodes loads the same way, whole.
    const QByteArray content =
        mapped->bytes
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped->bytes), qsizetype(size))
            : mapped->file.readAll();
    QImage image = QImage::fromData(content);
    if (!image.isNull())
        picture.decoded_ = QPixmap::fromImage(std::move(image));
    return picture;
}

bool SkinPicture::isNull() const {
    return !mapped_ && decoded_.isNull();
}

QSize SkinPicture::size() const {
    return mapped_ ? mapped_->rect().size() : decoded_.size();
}

QPixmap SkinPicture::whole() const {
    if (!mapped_)
        return decoded_;
    return QPixmap::fromImage(decodeArea(mapped_->bytes, mapped_->layout, mapped_->rect()));
}

void SkinPicture::cut(QPixmap& target, int left, int top, int right, int bottom) const {
    const QRect area(left, top, right - left, bottom - top);
    if (mapped_ && area.isEmpty()) {
        target = QPixmap();
        return;
    }
    if (mapped_ && mapped_->rect().contains(area)) {
        target = QPixmap::fromImage(decodeArea(mapped_->bytes, mapped_->layout, area));
        return;
    }
    // An area reaching outside the picture is cut as from the whole picture.
    CopyBitmapRect(target, whole(), left, top, right, bottom);
}

bool SkinPicture::isSameAs(const SkinPicture& other) const {
    if (mapped_ || other.mapped_)
        return mapped_ == other.mapped_;
    return !decoded_.isNull() && decoded_.cacheKey() == other.decoded_.cacheKey();
}

void CutLooks(std::initializer_list<SkinLook> looks, int left, int top, int right, int bottom) {
    for (auto look = looks.begin(); look != looks.end(); ++look) {
        const auto earlier = std::find_if(looks.begin(), look, [&](const SkinLook& before) {
            return look->second->isSameAs(*before.second);
        });
        if (earlier != look)
            *look->first = *earlier->first;
        else
            look->second->cut(*look->first, left, top, right, bottom);
    }
}
