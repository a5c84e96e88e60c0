#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>

// One skin picture as the buttons cut their looks from it. Most pictures of a skin are never
// shown whole: the hover, pressed and alternative looks only live in the controls' areas. A
// picture read with fromFile keeps its file mapped and decodes an area only when a control cuts
// it, so a picture of the whole window costs what its controls take of it. A picture made from
// a pixmap is decoded already; every QPixmap passes for one.
//
// The skins are uncompressed Windows bitmaps of 24 or 32 bits per pixel; those are read straight
// from the file. Any other file is decoded whole by Qt's readers when it is read.
class SkinPicture {
public:
    SkinPicture() = default;
    SkinPicture(const QPixmap& decoded);  // NOLINT: implicit, a pixmap is a decoded picture
    // The picture in the file at path; a missing or undecodable file gives a null picture.
    static SkinPicture fromFile(const QString& path);

    bool isNull() const;
    QSize size() const;
    // The whole picture, decoded.
    QPixmap whole() const;
    // Makes target the picture's area [left, right) x [top, bottom), exactly as CopyBitmapRect
    // cuts it from the whole picture; a null picture leaves target as it was.
    void cut(QPixmap& target, int left, int top, int right, int bottom) const;
    // Whether both are the same picture (copies of one pixmap, or one read file), so that an
    // area cut from one may stand for the same area of the other.
    bool isSameAs(const SkinPicture& other) const;

private:
    struct MappedBitmap;

    QPixmap decoded_;
    std::shared_ptr<const MappedBitmap> mapped_;
};

// Cuts the same area of each look's picture into the look's pixmap, in order. A picture that is
// the same as an earlier look's (a button's idle picture is often its disabled one too) gives
// that look the area already cut instead of a second copy.
using SkinLook = std::pair<QPixmap*, const SkinPicture*>;
void CutLooks(std::initializer_list<SkinLook> looks, int left, int top, int right, int bottom);
