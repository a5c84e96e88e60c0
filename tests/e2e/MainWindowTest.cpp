// The main window as the X server shows it: its outline, the keys marked from a profile the
// companion asks for, the profile file rewritten by every save, and the start without a
// keyboard.
#include "e2e/HaldaSession.h"
#include "support/QtPrinting.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int OkX = 292, OkY = 494;
constexpr int CancelX = 377, CancelY = 494;
constexpr int ApplyX = 465, ApplyY = 494;
constexpr qsizetype KeyOffset = 184372;  // the key section of a profile file
constexpr qsizetype MarkOffset = 300;    // inside the name field, far after its NUL
// Written into a profile at MarkOffset; the tests read its presence after an action as proof the
// file was left alone, and its absence as proof it was rewritten.
const QByteArray Mark("left by the test");

// Loads the shipped skin bitmap for a state such as "Normal" or "Down", converted to RGB32 like
// every screenshot here, so QImage comparisons between them can match.
QImage skin(const char* state) {
    return QImage(QStringLiteral(HALDA_APP_BUILD_DIR "/skins/Halda_%1.bmp").arg(state))
        .convertToFormat(QImage::Format_RGB32);
}

// Reads a file from the build directory as UTF-8; a missing or unreadable file gives an empty
// string, so the lookups below then find nothing.
QString shipped(const QString& name) {
    return QString::fromUtf8([&] {
        QFile file(QStringLiteral(HALDA_APP_BUILD_DIR "/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
}

// A key's rectangle in the shipped layout.
QRect keyRect(const QString& vkcode) {
    // vkcode is the code as written in the layout, e.g. "41" for key A; CRect must follow it
    // inside the same tag.
    const QRegularExpression key(
        QStringLiteral("vkcode=\"%1\"[^>]*CRect=\"(\\d+),(\\d+),(\\d+),(\\d+)\"").arg(vkcode));
    const QRegularExpressionMatch m = key.match(shipped(QStringLiteral("ButtonPos.xml")));
    // CRect is read as left, top, right, bottom with the right and bottom edges exclusive, so
    // CRect="10,20,50,60" becomes a QRect at (10,20) of 40 by 40; no match gives a null rect,
    // which the tests reject as empty.
    return m.hasMatch() ? QRect(QPoint(m.captured(1).toInt(), m.captured(2).toInt()),
                                QPoint(m.captured(3).toInt() - 1, m.captured(4).toInt() - 1))
                        : QRect();
}

// Text of the first element of that name in the shipped language file, or an empty string when
// there is none.
QString shippedText(const char* key) {
    const QRegularExpression text(QStringLiteral("<%1>([^<]*)</%1>").arg(key));
    return text.match(shipped(QStringLiteral("language.xml"))).captured(1);
}

// What the X server shows: the whole screen, or one window's contents.
QImage screenShot(const QString& window = {}) {
    // xwd dumps the root window or the given window id, and xwdtopnm turns the dump into PPM for
    // QImage, both in one shell pipeline.
    QProcess shot;
    const QString source = window.isEmpty() ? QStringLiteral("-root") : "-id " + window;
    shot.start(QStringLiteral("sh"), {"-c", "xwd -silent " + source + " | xwdtopnm 2>/dev/null"});
    // A timeout or a failed load gives a null image, which never equals a skin, so a waitUntil
    // around it keeps polling.
    if (!shot.waitForFinished(HaldaSession::WaitMs))
        return {};
    QImage image;
    image.loadFromData(shot.readAllStandardOutput(), "PPM");
    return image.convertToFormat(QImage::Format_RGB32);
}

QPoint windowPosition(const QString& window) {
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window});
    geometry.waitForFinished(HaldaSession::WaitMs);
    const QString out = QString::fromLatin1(geometry.readAllStandardOutput());
    // Reads NAME=number from xdotool's shell output; a missing field gives 0, since an empty
    // capture converts to 0.
    const auto value = [&](const char* name) {
        return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(name))
            .match(out)
            .captured(1)
            .toInt();
    };
    return {value("X"), value("Y")};
}

QString profileFolder() {
    return TempWorld::current().appDir() + "Profile/";
}

// A missing or unreadable file reads as empty, which fails the size and mark checks.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The {type, value} of a key code in a key image of 12-byte records.
std::pair<std::int32_t, std::int32_t> keyRecord(const QByteArray& keys, std::uint8_t code) {
    // Records are 12 bytes: the key code in byte 0, the type in bytes 4 to 7 and the value in
    // bytes 8 to 11, in host byte order; a short remainder at the end is ignored and the first
    // record with the code wins.
    for (qsizetype at = 0; at + 12 <= keys.size(); at += 12)
        if (std::uint8_t(keys[at]) == code) {
            std::int32_t type = 0, value = 0;
            std::memcpy(&type, keys.constData() + at + 4, 4);
            std::memcpy(&value, keys.constData() + at + 8, 4);
            return {type, value};
        }
    // A pair no test expects, so an absent key fails the comparison.
    return {-99, -99};
}

void setKeyRecord(QByteArray& keys, std::uint8_t code, std::int32_t type, std::int32_t value) {
    // Every record with the code is changed, not only the first; a code that is not present leaves
    // the image as it was.
    for (qsizetype at = 0; at + 12 <= keys.size(); at += 12)
        if (std::uint8_t(keys[at]) == code) {
            std::memcpy(keys.data() + at + 4, &type, 4);
            std::memcpy(keys.data() + at + 8, &value, 4);
        }
}

// A file too short to hold the whole mark gives a shorter slice and so reads as unmarked.
bool marked(const QByteArray& profile) {
    return profile.mid(MarkOffset, Mark.size()) == Mark;
}

// Overwrites Mark.size() bytes in place, so the profile keeps its length.
QByteArray withMark(QByteArray profile) {
    return profile.replace(MarkOffset, Mark.size(), Mark);
}

class MainWindowOnScreen : public ::testing::Test {
protected:
    // Starts the X server and the tool with the default devices, then waits until the companion
    // logs a received 0x602 post; the tests drive the window only after that.
    void startWithKeyboard() {
        ASSERT_TRUE(session.startXServer());
        ASSERT_TRUE(session.startHalda());
        ASSERT_TRUE(session.waitForLogLine(
            [](const QString& l) { return l.startsWith("recv 0x602 post "); }));
    }
    HaldaSession session;
};

}  // namespace

TEST_F(MainWindowOnScreen, IsShapedShowsTheSkinAndCancelWritesNoProfile) {
    startWithKeyboard();
    const QImage normal = skin("Normal");
    ASSERT_FALSE(normal.isNull());
    // The keyboard area in skin coordinates; it is compared after shifting by the window's
    // position, retried until the window is mapped and drawn.
    const QRect keyboard(26, 80, 694, 284);
    QImage screen;
    QPoint at;
    ASSERT_TRUE(waitUntil(
        [&] {
            at = windowPosition(session.windowId());
            screen = screenShot();
            return screen.copy(keyboard.translated(at)) == normal.copy(keyboard);
        },
        HaldaSession::WaitMs));
    // The corners are key colour in the picture and not part of the window: the screen
    // behind shows there, as it does far away from the window.
    ASSERT_EQ(normal.pixel(0, 0), qRgb(215, 0, 255));
    const QRgb behind = screen.pixel(0, 0);
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(normal.width() - 1, 0), QPoint(0, normal.height() - 1),
          QPoint(normal.width() - 1, normal.height() - 1)}) {
        // Labels a failure by corner as x times 1000 plus y, so a corner at (12, 3) shows as
        // 12003.
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_EQ(screen.pixel(corner + at), behind);
    }
    // If the backdrop were itself the key colour, the corner checks above would pass even for an
    // unshaped window.
    EXPECT_NE(behind, qRgb(215, 0, 255));

    const QString profile = profileFolder() + "Profile 1.pro";
    // The profile written at the start has its full size; marking it lets the check after Cancel
    // tell whether Cancel rewrote it.
    ASSERT_EQ(readFile(profile).size(), 185476);
    writeFile(profile, withMark(readFile(profile)));
    ASSERT_TRUE(session.click(CancelX, CancelY));
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(marked(readFile(profile)));
}

TEST_F(MainWindowOnScreen, TheCompanionsProfileShowsOnTheKeysAndEverySaveRewritesIt) {
    startWithKeyboard();
    // A profile with key A sending B, recorded as the third profile.
    const QByteArray first = readFile(profileFolder() + "Profile 1.pro");
    ASSERT_EQ(first.size(), 185476);
    // Copies the first profile and changes only key A's record, to type 9 with value 0x42, key B's
    // code; replacing the same number of bytes keeps the size at 185476.
    QByteArray racing = first;
    QByteArray keys = racing.mid(KeyOffset);
    setKeyRecord(keys, 0x41, 9, 0x42);
    racing.replace(KeyOffset, keys.size(), keys);
    const QString racingPath = profileFolder() + "Racing.pro";
    writeFile(racingPath, withMark(racing));
    QFile ini(TempWorld::current().appDir() + "Profile.ini");
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Appended to the index as the third entry; the companion then asks for profile 2, and
    // ProSettingSel later holds 2.
    ini.write(("\nProfile3=" + racingPath + "\n").toUtf8());
    ini.close();

    // The key shows its pressed look once the profile is loaded.
    ASSERT_EQ(session.companionControl({"--post-load-profile", "2"}), 0);
    // Key A's shipped rectangle; the window's own pixels there must match the Down skin, so these
    // are window coordinates, not screen ones.
    const QRect a = keyRect("41");
    ASSERT_FALSE(a.isEmpty());
    const QImage down = skin("Down");
    EXPECT_TRUE(waitUntil([&] { return screenShot(session.windowId()).copy(a) == down.copy(a); },
                          HaldaSession::WaitMs));

    // After Apply the test waits for the companion's 0x601 receipt, then for the mark to vanish,
    // then checks that both the file and the stored KeySetting carry key A's assignment.
    ASSERT_TRUE(session.click(ApplyX, ApplyY));
    ASSERT_TRUE(
        session.waitForLogLine([](const QString& l) { return l.startsWith("recv 0x601 "); }));
    // The notice goes out before the profile file is rewritten: wait for the file itself.
    EXPECT_TRUE(waitUntil([&] { return !marked(readFile(racingPath)); }, HaldaSession::WaitMs));
    EXPECT_EQ(keyRecord(readFile(racingPath).mid(KeyOffset), 0x41), std::pair(9, 0x42));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), 0x41), std::pair(9, 0x42));
    // Four bytes with 2 first, the index the companion asked for.
    EXPECT_EQ(session.storedValue("ProSettingSel"), QByteArray("\x02\x00\x00\x00", 4));

    // Marks the file again, so that a save by the OK click can be told apart from the save by
    // Apply.
    writeFile(racingPath, withMark(readFile(racingPath)));
    ASSERT_TRUE(session.click(OkX, OkY));
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(marked(readFile(racingPath)));
    EXPECT_EQ(readFile(racingPath).size(), 185476);
}

TEST_F(MainWindowOnScreen, WithoutAKeyboardItSaysSoAndEndsWithoutRegistering) {
    ASSERT_TRUE(session.startXServer());
    // Replaces the device set before the tool starts, so its start sees only these devices.
    session.setDevices(QStringLiteral("devices/near-misses.umockdev"));
    const QString errors = TempWorld::current().root() + "/halda-errors.txt";
    session.setErrorOutput(errors);
    // Turns on the debug category the test relies on to carry the message box text into the error
    // file; it is set before startHalda, so the start already has it.
    qputenv("QT_LOGGING_RULES", "halda.messagebox.debug=true");
    // What halda shows now is the message box.
    ASSERT_TRUE(session.startHalda());
    // The expected text is the shipped str_msg4 entry, so the check follows the language file
    // rather than a copy of its wording.
    const QString message = shippedText("str_msg4");
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return QString::fromUtf8(readFile(errors)).contains(message); },
                          HaldaSession::WaitMs));

    // Return goes to the focused message box and closes it, after which the tool must exit with
    // code 0.
    ASSERT_TRUE(session.focus(session.windowId()));
    ASSERT_TRUE(session.keys({"key", "Return"}));
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    const QStringList log = session.companionLog();
    EXPECT_FALSE(log.filter("start pid=").isEmpty());  // the companion was started, as always
    // The companion logged its start but received nothing, and no profile folder was created.
    EXPECT_TRUE(log.filter("recv ").isEmpty());
    EXPECT_FALSE(QDir(profileFolder()).exists());
}
