// The profile files of the real tool as a user's folders may hold them: settings stored before
// any profile existed, a huge profile file, index entries naming a FIFO or a device; checked
// through the stored values, the profile files and the companion's log.
#include "e2e/HaldaSession.h"
#include "e2e/ToolOnScreen.h"
#include "support/QtPrinting.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>

using namespace onscreen;

namespace {
constexpr std::uint8_t KeyA = 0x41, KeyB = 0x42;
constexpr std::int32_t AssignSingleKey = 9;

QString profileFolder() {
    return TempWorld::current().appDir() + "Profile/";
}

// A key image of the shipped layout in layout order, every key its own but key A, which
// gives the single key B.
QByteArray keysGivingABToA() {
    QByteArray keys;
    for (const LayoutKey& key : layoutKeys()) {
        QByteArray record(12, 0);
        record[0] = char(key.code);
        record[4] = char(key.code == KeyA ? AssignSingleKey : 1);
        record[8] = char(key.code == KeyA ? KeyB : 0);
        keys += record;
    }
    return keys;
}

// The first bytes of a file, however long it is.
QByteArray head(const QString& path, qint64 count = ProfileSize) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

class ProfileFilesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The application folder as a fresh copy has it: no index, no profile folder.
        QFile::remove(session.appDir() + "Profile.ini");
        QDir(profileFolder()).removeRecursively();
    }

    void storeValue(const QString& name, const QByteArray& data) {
        const QString folder = TempWorld::current().configHome() + "/Quorv/Zelt/";
        QDir().mkpath(folder);
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\x03\x00\x00\x00", 4) + data);
    }

    void start() {
        ASSERT_TRUE(startToolOnScreen(session));
        main = session.windowId();
    }

    void apply() { ASSERT_TRUE(applyAndWait(session, main)); }

    HaldaSession session;
    QString main;
};
}  // namespace

TEST_F(ProfileFilesOnScreen, KeysStoredBeforeAnyProfileExistedSurviveTheStartAndApply) {
    // Settings from an earlier run, or from another application folder; no profile at all.
    ASSERT_NO_FATAL_FAILURE(storeValue("KeySetting", keysGivingABToA()));
    ASSERT_NO_FATAL_FAILURE(start());
    // The key shows its assignment once the start is over.
    const QImage down = skin("Down");
    const QRect a = keyRect(KeyA);
    ASSERT_TRUE(waitUntil([&] { return HaldaSession::windowImage(main).copy(a) == down.copy(a); },
                          HaldaSession::WaitMs));

    ASSERT_NO_FATAL_FAILURE(apply());
    EXPECT_EQ(keyRecord(session.storedValue("KeySetting"), KeyA), std::pair(AssignSingleKey, 0x42));
    // The profile made at the start holds the stored keys too, and the save after it.
    const QString profile = profileFolder() + "Profile 1.pro";
    EXPECT_TRUE(waitUntil(
        [&] {
            return keyRecord(head(profile).mid(ProfileKeyOffset), KeyA) ==
                   std::pair(AssignSingleKey, 0x42);
        },
        HaldaSession::WaitMs));
    EXPECT_EQ(QFileInfo(profile).size(), ProfileSize);
}

TEST_F(ProfileFilesOnScreen, AHugeProfileFileIsSavedWithItsTailAndItsHoles) {
    // A gigabyte, nearly all hole: the profile, then something of the user's at the very end.
    const QString profile = profileFolder() + "Profile 1.pro";
    const qint64 size = qint64(1) << 30;
    QDir().mkpath(profileFolder());
    QByteArray content(ProfileSize, 0);
    const QByteArray keys = keysGivingABToA();  // in layout order
    content.replace(ProfileKeyOffset, keys.size(), keys);
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), ProfileSize);
        ASSERT_TRUE(file.seek(size - 8));
        ASSERT_EQ(file.write("the tail"), 8);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(apply());

    // The save writes the keys in key code order: the file changes once it is done.
    ASSERT_TRUE(waitUntil([&] { return head(profile).mid(ProfileKeyOffset) != keys; },
                          HaldaSession::WaitMs));
    EXPECT_EQ(keyRecord(head(profile).mid(ProfileKeyOffset), KeyA),
              std::pair(AssignSingleKey, 0x42));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), size);
    ASSERT_TRUE(file.seek(size - 8));
    EXPECT_EQ(file.read(8), "the tail");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(profile).constData(), &info), 0);
    EXPECT_LT(qint64(info.st_blocks) * 512, qint64(16) << 20) << "the holes were filled in";
    // Nothing is left beside it.
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Profile 1.pro"});
}

TEST_F(ProfileFilesOnScreen, IndexEntriesNamingAFifoOrADeviceGiveTheDefaultFiles) {
    const QString fifo = session.appDir() + "fifo.pro";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    {
        QFile ini(session.appDir() + "Profile.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Profiles]\nProfile1=" + QFile::encodeName(fifo) + "\nProfile2=/dev/zero\n");
    }
    // The start neither blocks on the FIFO nor reads the device.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(apply());
    EXPECT_TRUE(waitUntil(
        [&] { return QFileInfo(profileFolder() + "Profile 1.pro").size() == ProfileSize; },
        HaldaSession::WaitMs));

    ASSERT_EQ(session.companionControl({"--post-load-profile", "1"}), 0);
    ASSERT_TRUE(session.waitForToolToCatchUp());
    ASSERT_NO_FATAL_FAILURE(apply());
    EXPECT_TRUE(waitUntil(
        [&] { return QFileInfo(profileFolder() + "Profile 2.pro").size() == ProfileSize; },
        HaldaSession::WaitMs));
    EXPECT_TRUE(QFileInfo(fifo).exists());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ProfileFilesOnScreen, TemporaryFilesThatKilledSavesLeftGoAtTheNextStart) {
    const QString settings = TempWorld::current().configHome() + "/Quorv/Zelt/";
    ASSERT_NO_FATAL_FAILURE(storeValue("RateSetting", QByteArray("\x08\x00\x00\x00", 4)));
    QDir().mkpath(profileFolder());
    const QStringList left = {settings + ".KeySetting.halda-4x7q2m",
                              session.appDir() + ".Profile.ini.halda-0a1b2c",
                              profileFolder() + ".Profile 1.pro.halda-zz9y8x"};
    const QString usersOwn = profileFolder() + ".Profile 1.pro.backup";
    for (const QString& path : left + QStringList{usersOwn}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half written");
        file.close();
        // From a run before this one.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                     QFileDevice::FileModificationTime));
    }
    ASSERT_NO_FATAL_FAILURE(start());
    for (const QString& path : left)
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path); }, HaldaSession::WaitMs))
            << path.toStdString();
    EXPECT_TRUE(QFile::exists(usersOwn));
}
