/*
 * Paints a skinned button from six images cut once from skin pictures, choosing the image and
 * caption colour from the base class's look() on each paint. SetImages does all the cutting,
 * SetText hands the caption to the base class, and paintEvent only copies the chosen pixmap and
 * draws the caption over it.
 */
#include "controls/BitmapBtnExEx.h"

#include "controls/SkinText.h"

#include <QPainter>

CBitmapBtnExEx::CBitmapBtnExEx(QWidget* parent) : CBitmapBtnExBase(parent) {}

void CBitmapBtnExEx::SetImages(const SkinPicture& idle, const SkinPicture& alternativeIdle,
                               const SkinPicture& hover, const SkinPicture& pressed,
                               const SkinPicture& alternativePressed, const SkinPicture& disabled,
                               int left, int top, int right, int bottom) {
    // CutLooks cuts a picture only once: a look whose picture isSameAs an earlier one in this list
    // copies that earlier pixmap instead of decoding the area again.
    CutLooks({{&images_[Idle], &idle},
              {&images_[AlternativeIdle], &alternativeIdle},
              {&images_[Hover], &hover},
              {&images_[Pressed], &pressed},
              {&images_[AlternativePressed], &alternativePressed},
              {&images_[Disabled], &disabled}},
             left, top, right, bottom);
    // Repaints at once, so new images show without waiting for a state change.
    update();
}

void CBitmapBtnExEx::SetText(const QString& caption) {
    storeCaption(caption);
}

void CBitmapBtnExEx::paintEvent(QPaintEvent*) {
    const Look current = look();
    // Qt paints into the window's backing store and shows it in one step, so the caption
    // never flickers over the image.
    QPainter painter(this);
    // Draws the widget-sized top-left part of the image at the origin, so an image cut larger than
    // the button is clipped.
    painter.drawPixmap(QPoint(0, 0), images_[current.image], rect());
    drawButtonCaption(painter, rect(), caption(), current.colour);
}
