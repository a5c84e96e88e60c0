/*
 * Tests how SettingsStore loads and saves five values, each kept as a file under the temporary
 * config home. Each file holds a 4-byte header, whose first byte is a type, followed by the data.
 * The helpers read and write those files directly and build the default images a first run must
 * produce. RecordingCompanion registers under a window name and logs each message a save sends,
 * noting whether KeySetting had been rewritten by then. The fixture resets the process-wide
 * tables, captures message-box texts in a list, and gives the store its layout codes before any
 * case calls load.
 */
#include "store/SettingsStore.h"

#include "model/CombTable.h"
#include "model/MacroTable.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "store/ProfileFiles.h"
#include "support/TempWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace {
// Every value lives in its own file in one folder under the current temporary world's config home.
QString valuePath(const char* name) {
    return TempWorld::current().configHome() + "/Quorv/Zelt/" + name;
}

// An unreadable or missing file yields an empty array, which never equals a value built by
// binary(), since that always carries a 4-byte header.
QByteArray stored(const char* name) {
    QFile file(valuePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first so a case can store values before any load. The header is four bytes:
// the type in the first byte and zeros after it. An ASSERT failure here returns only from this
// helper.
void store(const char* name, std::uint32_t type, const QByteArray& data) {
    QDir().mkpath(TempWorld::current().configHome() + "/Quorv/Zelt");
    QFile file(valuePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray header(4, 0);
    header[0] = char(type);
    file.write(header + data);
}

QByteArray binary(const QByteArray& data) {
    return QByteArray("\x03\x00\x00\x00", 4) + data;
}

// Layout slot i holds key code 20 + i, so the 92 codes run from 20 to 111.
KeyTable::LayoutCodes layoutCodes() {
    KeyTable::LayoutCodes codes{};
    for (int i = 0; i < 92; ++i)
        codes[std::size_t(i)] = std::uint8_t(20 + i);
    return codes;
}

// 92 records of 12 bytes each make 1104 bytes. Record i starts with key code 20 + i and has 1 at
// offset 4; for example, record 1 has 21 at byte 12 and 1 at byte 16.
QByteArray defaultKeySetting() {
    QByteArray bytes(1104, 0);
    for (int i = 0; i < 92; ++i) {
        bytes[i * 12] = char(20 + i);
        bytes[i * 12 + 4] = 1;
    }
    return bytes;
}

// Sizes of the defaults: 130404 and 52404 zero bytes for the two tables, a report rate of 8 and a
// profile selection of 0, each as 4 little-endian bytes.
void expectAllDefaultsStored() {
    EXPECT_EQ(stored("KeySetting"), binary(defaultKeySetting()));
    EXPECT_EQ(stored("MacroSetting"), binary(QByteArray(130404, 0)));
    EXPECT_EQ(stored("CombSetting"), binary(QByteArray(52404, 0)));
    EXPECT_EQ(stored("RateSetting"), binary(QByteArray("\x08\x00\x00\x00", 4)));
    EXPECT_EQ(stored("ProSettingSel"), binary(QByteArray(4, 0)));
}

// Stands in for the companion inside the test process: notes each message with the stored
// key setting at that moment, so the order against the writes shows.
class RecordingCompanion : public MessageReceiver {
public:
    // While this object lives, messages sent under this window name reach receiveMessage; the
    // destructor unregisters it, so each loop pass in a test starts without a receiver.
    RecordingCompanion() {
        handle = Messages::registerWindow(this, QStringLiteral("QuorvZelt_Setting"));
    }
    ~RecordingCompanion() override { Messages::unregisterWindow(handle); }

    // Logs the message in hex, then wParam and lParam. It adds "old" while KeySetting still equals
    // the snapshot taken before the save, and "new" once the save has replaced it.
    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                std::int64_t lParam) override {
        log << QStringLiteral("%1 %2 %3 %4")
                   .arg(message, 0, 16)
                   .arg(wParam)
                   .arg(lParam)
                   .arg(stored("KeySetting") == keySettingBefore ? "old" : "new");
        return 0;
    }

    WindowHandle handle = 0;
    QByteArray keySettingBefore;
    QStringList log;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables and images are process-wide: each case starts as a fresh process does.
        KeySettingImage::instance() = {};
        KeyTable::instance().clear();
        MacroTable::image().fill(0);
        CombTable::image().fill(0);
        // The previous presenter is kept so TearDown can restore it; meanwhile every message-box
        // text lands in shown.
        previousPresenter = MessageBox::setPresenter(
            [this](const QString&, const QString& text) { shown << text; });
        // The store needs the 92 layout codes before load, because it builds the key table and the
        // default KeySetting from them.
        settings.setLayoutCodes(layoutCodes());
    }
    void TearDown() override { MessageBox::setPresenter(previousPresenter); }

    SettingsStore settings;
    QStringList shown;
    MessageBox::Presenter previousPresenter;
};
}  // namespace

// The tables are filled with nonzero bytes first, so the zero check shows that a first run resets
// them rather than leaving them as found.
TEST_F(SettingsStoreTest, FirstRunCreatesTheKeyWithAllFiveDefaults) {
    MacroTable::image().fill(0x11);
    CombTable::image().fill(0x22);
    settings.load();
    expectAllDefaultsStored();
    EXPECT_EQ(KeyTable::instance().size(), 92u);
    EXPECT_EQ(MacroTable::image()[0], 0);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SettingsStoreTest, StoredValuesAreLoadedAsTheyStand) {
    QByteArray keys = defaultKeySetting();
    // Record 0 carries key code 20, so the type at offset 4 and the value at offset 8 must show up
    // in entry 20.
    keys[4] = char(AssignSingleKey);
    keys[8] = 0x41;
    QByteArray macros(130404, 0);
    // The last 4 bytes of the macro image, at offsets 130400 to 130403, are set to show that the
    // whole value is loaded.
    macros[130400] = 1;
    store("KeySetting", 3, keys);
    store("MacroSetting", 3, macros);
    store("CombSetting", 3, QByteArray(52404, 7));
    store("RateSetting", 3, QByteArray("\x02\x00\x00\x00", 4));
    store("ProSettingSel", 3, QByteArray("\x05\x00\x00\x00", 4));
    settings.load();
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignSingleKey, 0x41}));
    EXPECT_EQ(MacroTable::image()[130400], 1);
    EXPECT_EQ(CombTable::image()[52403], 7);
    EXPECT_EQ(settings.reportRate, 2);
    EXPECT_EQ(settings.profileSelection, 5);
    EXPECT_EQ(stored("KeySetting"), binary(keys));  // nothing rewritten
}

// Each value is unusable in its own way: wrong length or wrong type. Every one must fall back to
// its default, and the defaults must be written back to the files.
TEST_F(SettingsStoreTest, UnusableValuesAreReplacedByDefaultsAndWrittenBack) {
    store("KeySetting", 3, QByteArray(1200, 1));                 // too long
    store("MacroSetting", 1, QByteArray(10, 'x'));               // not binary
    store("CombSetting", 3, QByteArray(52405, 1));               // too long
    store("RateSetting", 4, QByteArray("\x01\x00\x00\x00", 4));  // REG_DWORD
    store("ProSettingSel", 3, QByteArray(5, 0));                 // too long
    settings.load();
    expectAllDefaultsStored();
    EXPECT_EQ(settings.reportRate, 8);
}

// A damaged KeySetting must not lock the user out: after one save it holds every layout key,
// and what it held for them before.
TEST_F(SettingsStoreTest, DamagedKeySettingIsCompletedAtTheNextSave) {
    // Every record gets a type other than the default and value r, so any record rebuilt from
    // defaults stands out in the comparison.
    QByteArray keys = defaultKeySetting();
    for (int r = 0; r < 92; ++r) {
        keys[r * 12 + 4] = char(AssignMedia);
        keys[r * 12 + 8] = char(r);
    }
    QByteArray repeated = keys;
    repeated[5 * 12] = char(20 + 70);  // record 5 now names record 70's key as well
    // The short copy keeps 600 bytes, which is exactly 50 whole records (600 / 12), so records 50
    // to 91 have nothing of their own.
    const QByteArray stores[] = {keys.left(600), repeated};
    for (const QByteArray& damaged : stores) {
        store("KeySetting", 3, damaged);
        // The in-memory image is cleared so that load can take the key records only from the
        // damaged file.
        KeySettingImage::instance().bytes.fill(0);
        settings.load();
        EXPECT_EQ(KeyTable::instance().size(), 92u);
        settings.saveAll(SettingsStore::NoticeEdit);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();

        QByteArray expected = keys;
        const bool isShort = damaged.size() == 600;
        for (int r = 0; r < 92; ++r) {
            // In the repeated case only record 5 loses its own entry: its code now belongs to key
            // 90, and record 70 holds that code too.
            const bool lost = isShort ? r >= 50 : r == 5;  // no usable record of its own
            if (lost) {
                expected[r * 12 + 4] = char(AssignDefault);
                expected[r * 12 + 8] = 0;
            }
        }
        if (!isShort)
            expected[70 * 12 + 8] = char(5);  // the first record of a key code wins
        EXPECT_EQ(stored("KeySetting"), binary(expected));
    }
}

TEST_F(SettingsStoreTest, SaveWithAnIncompleteTableShowsErrorAndStillWritesEverything) {
    // Load writes the defaults first, so keysBefore is a complete KeySetting to compare the
    // unchanged file against.
    settings.load();
    const QByteArray keysBefore = stored("KeySetting");
    KeyTable::instance().entry(20).type = AssignMouse;  // an edit that cannot be stored...
    KeyTable::instance().entry(200);                    // ...because the table now holds 93
    settings.reportRate = 1;
    settings.profileSelection = 3;
    MacroTable::image()[0] = 9;
    CombTable::image()[0] = 8;
    // The test expects one "error!" box: KeySetting keeps its old bytes while the other four
    // values are still written.
    settings.saveAll(SettingsStore::NoticeEdit);
    EXPECT_EQ(shown, QStringList{"error!"});
    EXPECT_EQ(stored("KeySetting"), keysBefore);
    EXPECT_EQ(stored("MacroSetting").at(4), 9);
    EXPECT_EQ(stored("CombSetting").at(4), 8);
    EXPECT_EQ(stored("RateSetting"), binary(QByteArray("\x01\x00\x00\x00", 4)));
    EXPECT_EQ(stored("ProSettingSel"), binary(QByteArray("\x03\x00\x00\x00", 4)));
}

TEST_F(SettingsStoreTest, NoticesWarnBeforeAndTellAfterTheWrite) {
    settings.load();
    struct Case {
        SettingsStore::Notice notice;
        QStringList duringSave;
        QStringList afterEvents;
    };
    // NoticeOk sends 0x654 before the write and 0x601 after it, both at once. NoticeApply sends
    // 0x654 at once and posts 0x601. NoticeEdit only posts 0x601, with lParam 1.
    const Case cases[] = {
        {SettingsStore::NoticeOk, {"654 0 0 old", "601 0 0 new"}, {}},
        {SettingsStore::NoticeApply, {"654 0 0 old"}, {"601 0 0 new"}},
        {SettingsStore::NoticeEdit, {}, {"601 0 1 new"}},
    };
    for (const Case& c : cases) {
        RecordingCompanion companion;
        companion.keySettingBefore = stored("KeySetting");
        // The value is bumped on every pass, so each save writes bytes that differ from the
        // snapshot, and "new" can only mean the write has happened.
        KeyTable::instance().entry(21).value += 1;
        KeyTable::instance().entry(21).type = AssignMedia;
        settings.saveAll(c.notice);
        EXPECT_EQ(companion.log, c.duringSave) << int(c.notice);
        companion.log.clear();
        // Posted notices are delivered only here, which separates them from those sent during
        // saveAll.
        QCoreApplication::processEvents();
        EXPECT_EQ(companion.log, c.afterEvents) << int(c.notice);
    }
}

TEST_F(SettingsStoreTest, SaveWithoutCompanionStillWrites) {
    settings.load();
    KeyTable::instance().entry(20).type = AssignMedia;
    settings.saveAll(SettingsStore::NoticeOk);
    // Offset 8 is the 4-byte header plus offset 4 of record 0, which holds key 20's type.
    EXPECT_EQ(stored("KeySetting").at(4 + 4), char(AssignMedia));
}

TEST_F(SettingsStoreTest, ReportRateIsWrittenAloneAndOnlyIntoAnExistingKey) {
    settings.reportRate = 2;
    // Before any load the folder does not exist yet, and writeReportRate must not create it.
    settings.writeReportRate();
    EXPECT_FALSE(QDir(TempWorld::current().configHome() + "/Quorv/Zelt").exists());

    settings.load();
    const QByteArray keys = stored("KeySetting");
    KeyTable::instance().entry(20).type = AssignMedia;
    settings.reportRate = 2;
    settings.writeReportRate();
    EXPECT_EQ(stored("RateSetting"), binary(QByteArray("\x02\x00\x00\x00", 4)));
    // Only RateSetting changes; the pending edit to entry 20 stays out of KeySetting.
    EXPECT_EQ(stored("KeySetting"), keys);
}

TEST_F(SettingsStoreTest, UnwritableStoreKeepsDefaultsInMemory) {
    QDir().mkpath(TempWorld::current().configHome());
    // A plain file named Quorv takes the place of the folder, so no value file can be created
    // below it.
    QFile blocker(TempWorld::current().configHome() + "/Quorv");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings.load();
    EXPECT_EQ(KeyTable::instance().size(), 92u);
    EXPECT_EQ(settings.reportRate, 8);
    settings.saveAll(SettingsStore::NoticeOk);  // fails quietly
    EXPECT_TRUE(shown.isEmpty());
}

// A damaged current profile index must never reach a file name: it loads as profile 1,
// and every save stores the 0 and rewrites profile 1's file.
TEST_F(SettingsStoreTest, SavesRewriteTheCurrentProfileAndADamagedIndexMeansTheFirst) {
    ProfileFiles profiles;
    profiles.setTexts("Profile", "Profiles");
    profiles.setLayoutCodes(layoutCodes());
    settings.setProfiles(&profiles);
    const QString folder = TempWorld::current().appDir() + "Profile";
    // Three damaged indices as little-endian bytes: 7, all bits set, and only the top bit set.
    // Each must load as profile selection 0.
    for (const char* index : {"\x07\x00\x00\x00", "\xFF\xFF\xFF\xFF", "\x00\x00\x00\x80"}) {
        QDir(folder).removeRecursively();
        store("ProSettingSel", 3, QByteArray(index, 4));
        settings.load();
        EXPECT_EQ(settings.profileSelection, 0);
        // Load corrects only the in-memory selection; the stored index stays as it was until the
        // next save.
        EXPECT_EQ(stored("ProSettingSel"), binary(QByteArray(index, 4)));  // not yet

        KeyTable::instance().entry(20) = {20, AssignMedia, 4};
        settings.saveAll(SettingsStore::NoticeEdit);
        EXPECT_EQ(stored("ProSettingSel"), binary(QByteArray(4, 0)));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Profile 1.pro"});
        QFile profile(folder + "/Profile 1.pro");
        ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
        const QByteArray bytes = profile.readAll();
        // The key records fill the last 1104 bytes of the 185476-byte profile, from offset 184372
        // on. Entry 20 appears there as three 32-bit fields: code 20, type 5 and value 4.
        ASSERT_EQ(bytes.size(), 185476);
        EXPECT_EQ(bytes.mid(184372, 12), QByteArray("\x14\0\0\0\x05\0\0\0\x04\0\0\0", 12));
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SettingsStoreTest, LoadRemovesTheTemporaryFilesThatKilledSavesLeft) {
    store("RateSetting", 3, QByteArray("\x02\x00\x00\x00", 4));
    // Temporary files are named after the value they were replacing, with a leading dot and a
    // ".halda-" suffix.
    const QString stale = valuePath(".MacroSetting.halda-k1ll3d");
    const QString fresh = valuePath(".CombSetting.halda-n0w000");
    for (const QString& path : {stale, fresh}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a value");
    }
    // Left before this process started; the other one is a write of this process's own.
    const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), times, 0), 0);

    settings.load();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(settings.reportRate, 2);
}
