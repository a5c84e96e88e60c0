#pragma once

// What the end-to-end tests of the dialogs read: the shipped layout and skins, the looks of
// windows on the X server, and the stored records.
#include "e2e/HaldaSession.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace onscreen {

// Where the main window's controls are, in its client coordinates.
constexpr int ApplyX = 465, ApplyY = 494;
constexpr int ReportRateX = 100, ReportRateY = 494;
constexpr int RestoreX = 650, RestoreY = 494;
constexpr int ProfileX = 113, ProfileY = 453;
const QRect ProfileButtons(27, 442, 699, 23);
// A part of the main window that is always the skin's: the window has been painted once it
// shows there.
const QRect SkinOnly(30, 25, 120, 30);
// A point of the main window's background, away from every control.
constexpr int BackgroundX = 20, BackgroundY = 72;

constexpr qsizetype ProfileSize = 185476;
constexpr qsizetype ProfileKeyOffset = 184372;
constexpr qsizetype ProfileCombOffset = 1564;
constexpr qsizetype ProfileMacroOffset = 53968;

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString shippedText(const QString& name) {
    return QString::fromUtf8(readFile(QStringLiteral(HALDA_APP_BUILD_DIR "/") + name));
}

inline QImage skin(const char* state) {
    return QImage(QStringLiteral(HALDA_APP_BUILD_DIR "/skins/Halda_%1.bmp").arg(state))
        .convertToFormat(QImage::Format_RGB32);
}

struct LayoutKey {
    std::uint8_t code = 0;
    QRect rect;
};

// The 92 keys of the shipped layout, in layout order.
inline std::vector<LayoutKey> layoutKeys() {
    static const QRegularExpression key(
        QStringLiteral("vkcode=\"([0-9A-Fa-f]+)\"[^>]*CRect=\"(\\d+),(\\d+),(\\d+),(\\d+)\""));
    std::vector<LayoutKey> keys;
    for (auto it = key.globalMatch(shippedText(QStringLiteral("ButtonPos.xml"))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        keys.push_back({std::uint8_t(m.captured(1).toUInt(nullptr, 16)),
                        QRect(QPoint(m.captured(2).toInt(), m.captured(3).toInt()),
                              QPoint(m.captured(4).toInt() - 1, m.captured(5).toInt() - 1))});
    }
    return keys;
}

inline QRect keyRect(std::uint8_t code) {
    for (const LayoutKey& key : layoutKeys())
        if (key.code == code)
            return key.rect;
    return {};
}

inline std::int32_t int32At(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 4 > data.size())
        return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | std::uint8_t(data.at(offset + i));
    return std::int32_t(value);
}

// The {type, value} of a key code in a key image of 12-byte records; {-99, -99} for none.
inline std::pair<std::int32_t, std::int32_t> keyRecord(const QByteArray& keys, std::uint8_t code) {
    for (qsizetype at = 0; at + 12 <= keys.size(); at += 12)
        if (std::uint8_t(keys[at]) == code)
            return {int32At(keys, at + 4), int32At(keys, at + 8)};
    return {-99, -99};
}

// A UTF-16 string field up to its first NUL.
inline QString stringAt(const QByteArray& data, qsizetype offset, qsizetype units = 260) {
    QString text;
    for (qsizetype i = 0; i < units && offset + 2 * i + 1 < data.size(); ++i) {
        const char16_t unit = char16_t(std::uint8_t(data[offset + 2 * i]) |
                                       std::uint8_t(data[offset + 2 * i + 1]) << 8);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

// Waits until the part of the window differs from what it showed before; the new look, or a
// null image when it did not change.
inline QImage waitForChange(const QString& window, const QRect& part, const QImage& before) {
    QImage now;
    const bool changed = waitUntil(
        [&] {
            now = HaldaSession::windowImage(window).copy(part);
            return !now.isNull() && now != before;
        },
        HaldaSession::WaitMs);
    return changed ? now : QImage();
}

inline bool waitForFirstPaint(const QString& window) {
    const QImage normal = skin("Normal");
    return waitUntil(
        [&] { return HaldaSession::windowImage(window).copy(SkinOnly) == normal.copy(SkinOnly); },
        HaldaSession::WaitMs);
}

// Starts an X server, the fake companion and the tool, and waits until the tool has registered
// its main window with the companion and painted it; the window is session.windowId().
inline bool startToolOnScreen(HaldaSession& session) {
    return session.startXServer() && session.startCompanion() && session.startHalda() &&
           session.waitForLogLine(
               [](const QString& l) { return l.startsWith("recv 0x602 post "); }) &&
           waitForFirstPaint(session.windowId());
}

// How many lines of the companion's log begin with this.
inline int logCount(const HaldaSession& session, const QString& start) {
    const QStringList lines = session.companionLog();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.startsWith(start); }));
}

// What the companion logs for Apply's notice after the save.
inline const QString ApplyNotice = QStringLiteral("recv 0x601 post w=0 l=0 ");

// Clicks Apply in the main window and waits until its save has been told.
inline bool applyAndWait(HaldaSession& session, const QString& main) {
    const int notices = logCount(session, ApplyNotice);
    return session.clickIn(main, ApplyX, ApplyY) &&
           waitUntil([&] { return logCount(session, ApplyNotice) == notices + 1; },
                     HaldaSession::WaitMs);
}

}  // namespace onscreen
