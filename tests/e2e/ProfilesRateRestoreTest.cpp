// The report rate, restore and profile dialogs of the real tool, used as a user uses them;
// checked through the stored values, the profile files, the companion's log and what the X
// server shows.
#include "e2e/HaldaSession.h"
#include "e2e/ToolOnScreen.h"
#include "support/QtPrinting.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace onscreen;

namespace {

// The dialogs' controls, in their client coordinates.
constexpr int RateThirdChoiceX = 277, RateThirdChoiceY = 122;  // 1000 Hz
constexpr int SmallOkX = 232, SmallOkY = 187;                  // report rate and restore
constexpr int ProfileOkX = 340, ProfileOkY = 281;
const QRect SecondProfileName(17, 128, 109, 19);


QString profileFolder() {
    return TempWorld::current().appDir() + "Profile/";
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void putString(QByteArray& data, qsizetype offset, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        data[offset + 2 * i] = char(text[i].unicode() & 0xFF);
        data[offset + 2 * i + 1] = char(text[i].unicode() >> 8);
    }
}

// A profile file as the user left it: its name, and keys in layout order, some with a
// function of their own.
QByteArray profileWith(
    const QString& name,
    const std::vector<std::tuple<std::uint8_t, std::int32_t, std::int32_t>>& assigned) {
    QByteArray profile(ProfileSize, 0);
    putString(profile, 0, name);
    qsizetype at = ProfileKeyOffset;
    for (const LayoutKey& key : layoutKeys()) {
        std::int32_t type = 1, value = 0;
        for (const auto& [code, t, v] : assigned)
            if (code == key.code) {
                type = t;
                value = v;
            }
        profile[at] = char(key.code);
        std::memcpy(profile.data() + at + 4, &type, 4);
        std::memcpy(profile.data() + at + 8, &value, 4);
        at += 12;
    }
    return profile;
}

bool everyKeyLooks(const QImage& window, const QImage& look) {
    for (const LayoutKey& key : layoutKeys())
        if (window.copy(key.rect) != look.copy(key.rect))
            return false;
    return true;
}

class DialogsOnScreen : public ::testing::Test {
protected:
    void start() {
        ASSERT_TRUE(startToolOnScreen(session));
        main = session.windowId();
    }

    void apply() { ASSERT_TRUE(applyAndWait(session, main)); }

    HaldaSession session;
    QString main;
};

}  // namespace

TEST_F(DialogsOnScreen, TheReportRateIsToldAndStoredAndRestoreWaitsForApply) {
    // The first profile, with two keys of its own and another name than its file's.
    const QString profile = profileFolder() + "Profile 1.pro";
    writeFile(profile, profileWith("Racing setup", {{0x41, 9, 0x42}, {0x70, 5, 3}}));
    ASSERT_NO_FATAL_FAILURE(start());
    const QImage down = skin("Down");
    const QRect a = keyRect(0x41);
    ASSERT_TRUE(waitUntil([&] { return HaldaSession::windowImage(main).copy(a) == down.copy(a); },
                          HaldaSession::WaitMs));
    ASSERT_NO_FATAL_FAILURE(apply());
    const QByteArray keysStored = session.storedValue("KeySetting");
    ASSERT_EQ(keyRecord(keysStored, 0x41), std::pair(9, 0x42));

    ASSERT_TRUE(session.clickIn(main, ReportRateX, ReportRateY));
    QString dialog = session.waitForWindow("Halda_CDlgRate");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, RateThirdChoiceX, RateThirdChoiceY));
    ASSERT_TRUE(session.clickIn(dialog, SmallOkX, SmallOkY));
    EXPECT_TRUE(
        session.waitForLogLine([](const QString& l) { return l == "recv 0x613 post w=1 l=0"; }));
    EXPECT_TRUE(waitUntil(
        [&] { return session.storedValue("RateSetting") == QByteArray("\x01\x00\x00\x00", 4); },
        HaldaSession::WaitMs));

    ASSERT_TRUE(session.clickIn(main, RestoreX, RestoreY));
    dialog = session.waitForWindow("Halda_CDlgRestore");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(session.clickIn(dialog, SmallOkX, SmallOkY));
    EXPECT_TRUE(
        session.waitForLogLine([](const QString& l) { return l == "recv 0x653 post w=0 l=0"; }));
    // Every key shows its idle look, the pointer away from them all.
    ASSERT_TRUE(session.clickIn(main, BackgroundX, BackgroundY));
    const QImage normal = skin("Normal");
    EXPECT_TRUE(waitUntil([&] { return everyKeyLooks(HaldaSession::windowImage(main), normal); },
                          HaldaSession::WaitMs));
    // The profile file holds the defaults, named after the file; the store waits for Apply.
    const QByteArray reset = readFile(profile);
    ASSERT_EQ(reset.size(), ProfileSize);
    EXPECT_EQ(stringAt(reset, 0), "Profile 1");
    EXPECT_EQ(keyRecord(reset.mid(ProfileKeyOffset), 0x41), std::pair(1, 0));
    EXPECT_EQ(keyRecord(reset.mid(ProfileKeyOffset), 0x70), std::pair(1, 0));
    EXPECT_EQ(reset.mid(ProfileCombOffset, ProfileKeyOffset - ProfileCombOffset),
              QByteArray(ProfileKeyOffset - ProfileCombOffset, 0));
    EXPECT_EQ(session.storedValue("KeySetting"), keysStored);

    ASSERT_NO_FATAL_FAILURE(apply());
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), 0x41), std::pair(1, 0));
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), 0x70), std::pair(1, 0));
}

TEST_F(DialogsOnScreen, ARenamedProfileMadeCurrentIsShownFiledAndStored) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QImage shownBefore = HaldaSession::windowImage(main).copy(ProfileButtons);

    ASSERT_TRUE(session.clickIn(main, ProfileX, ProfileY));
    const QString dialog = session.waitForWindow("Halda_CDlgProfile");
    ASSERT_FALSE(dialog.isEmpty());
    // A double click on the second profile's name selects it and opens its editor; the
    // editor on screen shows that both have been handled.
    const QImage nameBefore = HaldaSession::windowImage(dialog).copy(SecondProfileName);
    ASSERT_TRUE(
        session.clickIn(dialog, SecondProfileName.center().x(), SecondProfileName.center().y(), 2));
    ASSERT_FALSE(waitForChange(dialog, SecondProfileName, nameBefore).isNull());
    ASSERT_TRUE(session.focus(dialog));
    ASSERT_TRUE(session.keys({"type", "Racing"}));
    ASSERT_TRUE(session.keys({"key", "Return"}));
    ASSERT_TRUE(session.clickIn(dialog, ProfileOkX, ProfileOkY));
    ASSERT_TRUE(session.waitForNoWindow("Halda_CDlgProfile"));

    const QString renamed = profileFolder() + "Racing.pro";
    EXPECT_TRUE(
        waitUntil([&] { return readFile(renamed).size() == ProfileSize; }, HaldaSession::WaitMs));
    EXPECT_EQ(stringAt(readFile(renamed), 0), "Racing");
    const QString ini = QString::fromUtf8(readFile(TempWorld::current().appDir() + "Profile.ini"));
    EXPECT_EQ(QRegularExpression(QStringLiteral("(?m)^Profile2=(.*)$")).match(ini).captured(1),
              renamed);
    // What the profile buttons show now: what the tool shows for that profile when it loads
    // it from its file (asked for after the next check, which needs the choice untouched).
    const QImage shown = waitForChange(main, ProfileButtons, shownBefore);
    ASSERT_FALSE(shown.isNull());

    ASSERT_NO_FATAL_FAILURE(apply());
    EXPECT_EQ(session.storedValue("ProSettingSel"), QByteArray("\x01\x00\x00\x00", 4));

    ASSERT_EQ(session.companionControl({"--post-load-profile", "1"}), 0);
    ASSERT_TRUE(session.waitForToolToCatchUp());
    EXPECT_TRUE(
        waitUntil([&] { return HaldaSession::windowImage(main).copy(ProfileButtons) == shown; },
                  HaldaSession::WaitMs));
}
