/*
 * Tests ProfileFiles against a fresh application folder with Profile.ini as the index and a
 * Profile subfolder. profileBytes and keySection build profile images byte by byte, so each test
 * can compare whole files. The fixture swaps in a message presenter that collects texts, a view
 * that records what it is shown, and distinct fills for the in-memory tables. A test can then tell
 * whether a value came from memory, from a file or from defaults. Cases cover creating, reading,
 * saving, resetting, importing, exporting and recording profiles, along with index limits, long
 * paths, read-only places, odd file types and stale temporary files.
 */
#include "store/ProfileFiles.h"

#include "model/CombTable.h"
#include "model/MacroTable.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "store/ProfileView.h"
#include "support/AsOrdinaryUser.h"
#include "support/FileBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TempWorld.h"
#include "unit/model/ImageBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
constexpr int ProfileSize = 185476;
// The tables follow one another: comb at 1560 + 4 = 1564, macro at 1564 + 52404 = 53968, keys at
// 53968 + 130404 = 184372. The keys take 1104 bytes, ending at ProfileSize 185476.
constexpr int CombAt = 1564, MacroAt = 53968, KeysAt = 184372;

// Both overloads view the QByteArray's own storage without copying, so writes through the span
// change the array.
std::span<std::uint8_t> span(QByteArray& bytes) {
    return {reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())};
}
std::span<const std::uint8_t> span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// The layout runs against ascending key code, so the two orders of default keys differ.
KeyTable::LayoutCodes layoutCodes() {
    // Layout position i holds code 111 - i, so the 92 codes run from 111 down to 20, the reverse
    // of ascending order.
    KeyTable::LayoutCodes codes{};
    for (int i = 0; i < 92; ++i)
        codes[std::size_t(i)] = std::uint8_t(111 - i);
    return codes;
}

// A key section of 92 records {code, type, value}, one per layout code in ascending order.
QByteArray keySection(std::int32_t type, int valueBase) {
    // 1104 = 92 records of 12 bytes. Record r has code 20 + r in its first byte, the type at
    // offset 4 and valueBase + r at offset 8, so the codes run from 20 to 111.
    QByteArray keys(1104, 0);
    for (int r = 0; r < 92; ++r) {
        keys[r * 12] = char(20 + r);
        putInt32(span(keys), std::size_t(r * 12 + 4), type);
        putInt32(span(keys), std::size_t(r * 12 + 8), valueBase + r);
    }
    return keys;
}

// Defaults give empty strings, zeroed comb and macro areas, and keys of default type whose values
// run 0 to 91.
struct Fields {
    QString name = {};
    QString programPath = {};
    QString docName = {};
    std::int32_t autoSwitch = 0;
    char comb = 0, macro = 0;
    QByteArray keys = keySection(AssignDefault, 0);
};

// Name, program path and document name start 520 bytes apart at 0, 520 and 1040, and the
// auto-switch value follows at 1560. Each area is then overwritten with its fill or its key
// section.
QByteArray profileBytes(const Fields& f) {
    QByteArray bytes(ProfileSize, 0);
    putUtf16(span(bytes), 0, f.name);
    putUtf16(span(bytes), 520, f.programPath);
    putUtf16(span(bytes), 1040, f.docName);
    putInt32(span(bytes), 1560, f.autoSwitch);
    bytes.replace(CombAt, 52404, QByteArray(52404, f.comb));
    bytes.replace(MacroAt, 130404, QByteArray(130404, f.macro));
    bytes.replace(KeysAt, 1104, f.keys);
    return bytes;
}

// The default keys as a profile stores them: in layout order or in ascending key code.
QByteArray defaultKeys(bool layoutOrder) {
    // In layout order the codes run from 111 down to 20, and in ascending order from 20 to 111.
    // The type field's low byte is 1 and the value is 0. A freshly made default file uses layout
    // order, while one written from the key table uses ascending order.
    QByteArray keys(1104, 0);
    for (int r = 0; r < 92; ++r) {
        keys[r * 12] = char(layoutOrder ? 111 - r : 20 + r);
        keys[r * 12 + 4] = 1;
    }
    return keys;
}

// Keeps every ProfileInfo the files show and counts key refreshes, so tests can check how often
// each happens.
class RecordingView : public ProfileView {
public:
    void showProfileInfo(const ProfileInfo& info) override { shown.push_back(info); }
    void refreshAllKeys() override { ++refreshes; }
    std::vector<ProfileInfo> shown;
    int refreshes = 0;
};

class ProfileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case starts from an empty application folder, even in one process.
        QDir(app).removeRecursively();
        QDir().mkpath(app);
        // Message texts go to messages instead of a dialog; the old presenter is kept for TearDown
        // to restore.
        previousPresenter = MessageBox::setPresenter(
            [this](const QString&, const QString& text) { messages << text; });
        profiles.setTexts("Profile", "Profiles");
        profiles.setLayoutCodes(layoutCodes());
        profiles.setView(&view);
        // The fills 0x5A, 0x33 and 0x44, and the key table set to every key a macro, differ from
        // anything a default profile holds. Any of these values seen later came from memory, not
        // from a file.
        KeySettingImage::instance().bytes.fill(0x5A);
        KeyTable::instance().loadRecords(span(std::as_const(keysInMemory)).first<1104>(),
                                         layoutCodes());
        MacroTable::image().fill(0x33);
        CombTable::image().fill(0x44);
    }
    void TearDown() override { MessageBox::setPresenter(previousPresenter); }

    QString inProfileFolder(const QString& name) const { return app + "Profile/" + name; }
    // The index key is 1-based, so index 2 writes Profile3, matching the default file names
    // "Profile 3.pro".
    void record(int index, const QString& path) {
        ASSERT_TRUE(QFile::exists(ini()) || QDir().mkpath(app));
        IniFile(ini()).writeString("Profiles", QString("Profile%1").arg(index + 1), path);
    }
    QString ini() const { return app + "Profile.ini"; }
    // "none" marks a key that is absent, which keeps it apart from a key recorded with an empty
    // value.
    QString recorded(int index) const {
        return IniFile(ini()).readString("Profiles", QString("Profile%1").arg(index + 1), "none");
    }
    // The key table holds the "running" assignments: every key a macro.
    const QByteArray keysInMemory = keySection(AssignMacro, 0);

    const QString app = TempWorld::current().appDir();
    RecordingView view;
    ProfileFiles profiles;
    QStringList messages;
    MessageBox::Presenter previousPresenter;
};
}  // namespace

TEST_F(ProfileFilesTest, FirstRunCreatesTheFolderTheDefaultFileAndProfile1AndLoadsIt) {
    // On first run, index 0 creates the Profile folder and "Profile 1.pro" with default keys in
    // layout order, records the path, and loads it. The running tables then lose their 0x33 and
    // 0x44 fills, and the view is shown and refreshed once each.
    profiles.LoadCurrentProfile(0);

    const QString path = inProfileFolder("Profile 1.pro");
    EXPECT_EQ(fileBytes(path), profileBytes({.name = "Profile 1", .keys = defaultKeys(true)}));
    EXPECT_EQ(fileBytes(ini()), "[Profiles]\nProfile1=" + QFile::encodeName(path) + "\n");

    // The running configuration is the default profile's now.
    ASSERT_EQ(KeyTable::instance().size(), 92u);
    for (const auto& [code, a] : KeyTable::instance())
        EXPECT_EQ(a, (KeyAssignment{code, AssignDefault, 0}));
    EXPECT_TRUE(allZero(MacroTable::image()));
    EXPECT_TRUE(allZero(CombTable::image()));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], (ProfileInfo{"Profile 1", "", "", "", 0}));
    EXPECT_EQ(profiles.info(), view.shown[0]);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProfileFilesTest, AMissingFileNamedByTheIndexIsReplacedAtTheDefaultPathAndRecorded) {
    // The recorded file does not exist, so resolving index 2 creates a default "Profile 3.pro" and
    // records that path instead.
    record(2, app + "gone/elsewhere.pro");
    EXPECT_EQ(profiles.ResolveProfilePath(2), inProfileFolder("Profile 3.pro"));
    EXPECT_EQ(recorded(2), inProfileFolder("Profile 3.pro"));
    EXPECT_EQ(fileBytes(inProfileFolder("Profile 3.pro")),
              profileBytes({.name = "Profile 3", .keys = defaultKeys(true)}));

    // A recorded file that exists is used where it lies.
    const QString elsewhere = app + "mine.pro";
    writeRaw(elsewhere, "x");
    record(2, elsewhere);
    EXPECT_EQ(profiles.ResolveProfilePath(2), elsewhere);
}

TEST_F(ProfileFilesTest, AnExistingDefaultFileIsTakenOverWhenNothingIsRecordedForItsIndex) {
    QDir().mkpath(app + "Profile");
    const QByteArray mine = profileBytes({.name = "Mine", .comb = 1});
    writeRaw(inProfileFolder("Profile 2.pro"), mine);

    // With no index file, the existing "Profile 3.pro"-style default file is used as it is, and no
    // index is created.
    EXPECT_EQ(profiles.ResolveProfilePath(1), inProfileFolder("Profile 2.pro"));
    EXPECT_FALSE(QFile::exists(ini()));  // no index file: none is made
    record(0, "/somewhere/else.pro");    // an index file without a key for index 1
    // An index file that lacks a key for this index counts as recording nothing; the file keeps
    // the user's bytes.
    EXPECT_EQ(profiles.ResolveProfilePath(1), inProfileFolder("Profile 2.pro"));
    EXPECT_EQ(fileBytes(inProfileFolder("Profile 2.pro")), mine);
}

TEST_F(ProfileFilesTest, AShortFileLoadsWithZerosAndStringsEndAtTheirFirstNul) {
    QByteArray bytes = profileBytes({.name = "Short",
                                     .programPath = "/usr/games/tetris",
                                     .docName = "doc",
                                     .autoSwitch = 1,
                                     .comb = 7,
                                     .macro = 8,
                                     .keys = keySection(AssignMedia, 0)});
    // "doc" takes 6 bytes and its NUL 2 more, so "tail" written at offset 8 must not become part
    // of the document name.
    putUtf16(span(bytes), 1040 + 8, QString("tail"));  // after "doc" and its NUL
    const QString full = app + "full.pro", cut = app + "short.pro";
    writeRaw(full, bytes);
    // The cut file holds the strings and only 10 comb bytes, so comb bytes 0 to 9 are 7, the rest
    // are zero and the macro area is all zero.
    writeRaw(cut, bytes.left(CombAt + 10));

    ASSERT_TRUE(profiles.ReadProfileFile(full));
    // The fields run name, document name, program path, program file and auto switch. The program
    // file is the last part of the path.
    EXPECT_EQ(profiles.info(), (ProfileInfo{"Short", "doc", "/usr/games/tetris", "tetris", 1}));
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignMedia, 0}));
    EXPECT_EQ(MacroTable::image()[0], 8);
    EXPECT_EQ(std::vector<std::uint8_t>(KeySettingImage::instance().bytes.begin(),
                                        KeySettingImage::instance().bytes.end()),
              std::vector<std::uint8_t>(bytes.begin() + KeysAt, bytes.end()));

    ASSERT_TRUE(profiles.ReadProfileFile(cut));
    EXPECT_EQ(CombTable::image()[9], 7);
    EXPECT_TRUE(allZero(std::span(CombTable::image()).subspan(10)));
    EXPECT_TRUE(allZero(MacroTable::image()));
    // No key records at all: the layout makes every key default, so it can still be saved.
    ASSERT_EQ(KeyTable::instance().size(), 92u);
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignDefault, 0}));
}

TEST_F(ProfileFilesTest, AFileThatCannotBeReadChangesNothingButTheKeysAreRefreshed) {
    // Neither a missing file nor a folder is read; the tables keep their macro fill.
    EXPECT_FALSE(profiles.ReadProfileFile(app + "missing.pro"));
    EXPECT_FALSE(profiles.ReadProfileFile(app));  // a folder
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignMacro, 0}));
    EXPECT_EQ(MacroTable::image()[0], 0x33);
    EXPECT_TRUE(view.shown.empty());
    // Each of the two failed reads still refreshes the keys once.
    EXPECT_EQ(view.refreshes, 2);
}

TEST_F(ProfileFilesTest, SavingRewritesTheCurrentFileInPlaceOfItsFirstBytesOnly) {
    // The profile lies elsewhere and is reached through a link; whatever the file holds
    // beyond the profile stays, and so do the link and the mode.
    const QString real = app + "real.pro", link = app + "link.pro";
    const QByteArray tail = "beyond the profile";
    writeRaw(real, profileBytes({.name = "Old"}) + tail);
    ::chmod(QFile::encodeName(real).constData(), 0604);
    ASSERT_EQ(::symlink("real.pro", QFile::encodeName(link).constData()), 0);
    record(4, link);
    ASSERT_TRUE(profiles.ReadProfileFile(link));
    KeyTable::instance().entry(25) = {25, AssignSingleKey, 0x41};
    MacroTable::image().fill(2);
    CombTable::image().fill(3);

    profiles.SaveCurrentProfile(4);
    QByteArray keys = defaultKeys(false);
    // Saving writes keys in ascending code order, so key 25 (0x19) is record 25 - 20 = 5. Its
    // code, type and value 0x41 are each a little-endian 32-bit field.
    keys.replace(5 * 12, 12, QByteArray("\x19\0\0\0\x09\0\0\0\x41\0\0\0", 12));
    // Only the profile's 185476 bytes change: the name "Old" stays, the comb and macro areas take
    // the new fills, and the tail after them is kept.
    EXPECT_EQ(fileBytes(real),
              profileBytes({.name = "Old", .comb = 3, .macro = 2, .keys = keys}) + tail);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    // The read refreshes once and the save once more.
    EXPECT_EQ(view.refreshes, 2);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProfileFilesTest, AKeyTableThatCannotBeStoredKeepsTheFileKeys) {
    profiles.LoadCurrentProfile(0);
    const QByteArray before = fileBytes(inProfileFolder("Profile 1.pro"));
    // Code 3 is not one of the 92 layout codes, so merely touching it adds a 93rd entry that the
    // key section cannot hold.
    KeyTable::instance().entry(3);  // a 93rd entry
    MacroTable::image().fill(9);
    profiles.SaveCurrentProfile(0);
    // The save reports "error" and leaves the file's keys as they were, yet it still writes the
    // macro area.
    EXPECT_EQ(messages, QStringList{"error"});
    const QByteArray after = fileBytes(inProfileFolder("Profile 1.pro"));
    EXPECT_EQ(after.mid(KeysAt), before.mid(KeysAt));
    EXPECT_EQ(after.at(MacroAt), 9);
}

TEST_F(ProfileFilesTest, SavingIntoAFileThatCannotBeMadeIsReportedOnce) {
    // A plain file where the Profile folder should be makes the default file impossible to create;
    // the failure gives one message and a single refresh.
    writeRaw(app + "Profile", "a file where the folder should be");
    profiles.SaveCurrentProfile(0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(view.refreshes, 1);
}

TEST_F(ProfileFilesTest, ResetWritesTheDefaultContentNamedAfterTheFileBaseName) {
    const QString path = app + "My keys.v2.pro";
    writeRaw(path, profileBytes({.name = "Whatever", .docName = "d", .autoSwitch = 1, .comb = 1}) +
                       "tail");
    record(3, path);
    profiles.ResetCurrentProfile(3);
    // Keys from the table, in ascending key code; the old content is gone, tail and all.
    EXPECT_EQ(fileBytes(path), profileBytes({.name = "My keys.v2", .keys = defaultKeys(false)}));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], (ProfileInfo{"My keys.v2", "", "", "", 0}));

    // Nothing recorded: the default path.
    profiles.ResetCurrentProfile(5);
    EXPECT_EQ(fileBytes(inProfileFolder("Profile 6.pro")),
              profileBytes({.name = "Profile 6", .keys = defaultKeys(false)}));

    // A table that cannot be stored: "error!" and no keys in the file.
    KeyTable::instance().entry(3);
    // With a 93rd entry the reset reports "error!" and writes an all-zero key section.
    profiles.ResetCurrentProfile(5);
    EXPECT_EQ(messages, QStringList{"error!"});
    EXPECT_EQ(fileBytes(inProfileFolder("Profile 6.pro")),
              profileBytes({.name = "Profile 6", .keys = QByteArray(1104, 0)}));
}

TEST_F(ProfileFilesTest, DialogRowsComeFromTheRecordedFilesOrFromNewDefaultFiles) {
    const QString mine = app + "Racing.pro";
    QByteArray image = profileBytes({.name = "Inner name",
                                     .programPath = "C:\\Games\\race.exe",
                                     .docName = "fast",
                                     .autoSwitch = 1,
                                     .comb = 5});
    writeRaw(mine, image);
    record(0, mine);
    record(1, app + "missing.pro");

    const ProfileRow first = profiles.LoadProfileRow(0);
    EXPECT_EQ(first.path, mine);
    // The row's name comes from the file name, not from the name stored inside the image.
    EXPECT_EQ(first.name, "Racing");  // from the path, not the image
    EXPECT_EQ(first.docName, "fast");
    EXPECT_EQ(first.programPath, "C:\\Games\\race.exe");
    // The program file is the part after the last backslash, even though the path uses Windows
    // separators.
    EXPECT_EQ(first.programFile, "race.exe");
    EXPECT_EQ(first.autoSwitch, 1);
    EXPECT_EQ(first.image.toByteArray(), image);

    // The recorded file is missing, so the row gets a new default file with keys in ascending
    // order. The index keeps the old value until the rows are recorded.
    const ProfileRow second = profiles.LoadProfileRow(1);
    const QByteArray defaults = profileBytes({.name = "Profile 2", .keys = defaultKeys(false)});
    EXPECT_EQ(second.path, inProfileFolder("Profile 2.pro"));
    EXPECT_EQ(second.name, "Profile 2");
    EXPECT_EQ(second.image.toByteArray(), defaults);
    EXPECT_EQ(fileBytes(second.path), defaults);
    EXPECT_EQ(recorded(1), app + "missing.pro");  // recorded when the dialog closes

    // A default file that cannot be made leaves the row empty.
    QDir(app + "Profile").removeRecursively();
    writeRaw(app + "Profile", "blocked");
    // With the folder blocked by a file, the row has no path, and writing it fails.
    const ProfileRow third = profiles.LoadProfileRow(2);
    EXPECT_TRUE(third.path.isEmpty());
    EXPECT_TRUE(third.name.isEmpty());
    EXPECT_FALSE(profiles.WriteRowFile(third));
}

TEST_F(ProfileFilesTest, ImportExportWriteAndRecordWorkOnTheRows) {
    ProfileFiles::Rows rows;
    for (int n = 0; n < 7; ++n)
        rows[std::size_t(n)] = profiles.LoadProfileRow(n);

    // Import takes a file where it lies; one that cannot be read changes nothing.
    const QString imported = app + "from a stick.pro";
    const QByteArray image = profileBytes({.name = "x", .docName = "imported", .macro = 6});
    writeRaw(imported, image);
    // A path that cannot be read fails and leaves the row with its default name.
    EXPECT_FALSE(profiles.ImportProfileFile(rows[3], app + "nothing.pro"));
    EXPECT_EQ(rows[3].name, "Profile 4");
    ASSERT_TRUE(profiles.ImportProfileFile(rows[3], imported));
    EXPECT_EQ(rows[3].path, imported);
    EXPECT_EQ(rows[3].name, "from a stick");
    // Import records the file where it lies and does not copy it into the profile folder.
    EXPECT_FALSE(QFile::exists(inProfileFolder("from a stick.pro")));

    // Export writes the row's image as it is.
    ASSERT_TRUE(profiles.ExportProfileFile(rows[3], app + "exported.pro"));
    EXPECT_EQ(fileBytes(app + "exported.pro"), image);

    // A row writes its image over its file, whatever was there.
    rows[0].image.setDocName("edited");
    writeRaw(rows[0].path, profileBytes({}) + "tail");
    // The row's image replaces the file's content entirely, so the trailing bytes are gone.
    ASSERT_TRUE(profiles.WriteRowFile(rows[0]));
    EXPECT_EQ(fileBytes(rows[0].path), rows[0].image.toByteArray());

    rows[6] = ProfileRow{};
    // Every row is recorded; an empty row records an empty value, which resolving later treats as
    // no file.
    profiles.RecordAllProfilePaths(rows);
    EXPECT_EQ(recorded(3), imported);
    EXPECT_EQ(recorded(0), inProfileFolder("Profile 1.pro"));
    EXPECT_EQ(recorded(6), "");  // a row without a path records an empty value
    EXPECT_TRUE(fileBytes(ini()).contains("\nProfile7=\n"));
    // ...which means the default path again.
    EXPECT_EQ(profiles.ResolveProfilePath(6), inProfileFolder("Profile 7.pro"));
}

TEST_F(ProfileFilesTest, ApplyingARowMakesItCurrentAndWritesItsFile) {
    ProfileRow row;
    row.fill(app + "Work.pro",
             ProfileImage::fromFileContent(profileBytes({.name = "stale",
                                                         .programPath = "/bin/ed",
                                                         .docName = "d",
                                                         .autoSwitch = 1,
                                                         .comb = 1,
                                                         .macro = 2,
                                                         .keys = keySection(AssignEdit, 0)})));
    // The row's path names the profile ("Work"), not the stale name in its image. The image's
    // tables become the running ones and the file is written with that name.
    profiles.ApplySelectedProfile(row, 2);
    EXPECT_EQ(profiles.info(), (ProfileInfo{"Work", "d", "/bin/ed", "ed", 1}));
    // keySection gives record r the code 20 + r and the value r, so key 21 carries value 1.
    EXPECT_EQ(KeyTable::instance().entry(21), (KeyAssignment{21, AssignEdit, 1}));
    EXPECT_EQ(MacroTable::image()[0], 2);
    EXPECT_EQ(CombTable::image()[0], 1);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(fileBytes(app + "Work.pro"), profileBytes({.name = "Work",
                                                         .programPath = "/bin/ed",
                                                         .docName = "d",
                                                         .autoSwitch = 1,
                                                         .comb = 1,
                                                         .macro = 2,
                                                         .keys = keySection(AssignEdit, 0)}));

    // A row without name and path: "<str_profile> n+1.pro" in the profile folder. Its image
    // holds no keys, so the layout's defaults are what the table and the file get.
    ProfileRow empty;
    // Unlike default files, an empty row's file is named from the second text, "Profiles". Its
    // keys come from the layout defaults in ascending order.
    profiles.ApplySelectedProfile(empty, 4);
    EXPECT_EQ(fileBytes(inProfileFolder("Profiles 5.pro")),
              profileBytes({.keys = defaultKeys(false)}));
    EXPECT_EQ(profiles.info(), ProfileInfo{});
}

TEST_F(ProfileFilesTest, AnIndexOutsideTheSevenProfilesReachesNoFile) {
    const struct {
        std::int64_t value;
        std::optional<int> index;
    } cases[] = {{0, 0},
                 {6, 6},
                 {-1, {}},
                 {7, {}},
                 {std::int64_t(1) << 32, {}},
                 {(std::int64_t(1) << 32) + 3, {}},
                 {INT64_MIN, {}}};
    // Only 0 to 6 pass. Values at or past 1 << 32 are rejected too, not truncated to a small int
    // such as 0 or 3.
    for (const auto& c : cases)
        EXPECT_EQ(ProfileFiles::checkedIndex(c.value), c.index) << c.value;

    // With an index out of range, none of these calls may create a file or folder, so the
    // application folder stays empty.
    for (int index : {-1, 7, 1000}) {
        profiles.LoadCurrentProfile(index);
        profiles.SaveCurrentProfile(index);
        profiles.ResetCurrentProfile(index);
        profiles.ApplySelectedProfile(ProfileRow{}, index);
        EXPECT_TRUE(profiles.LoadProfileRow(index).path.isEmpty());
        EXPECT_FALSE(profiles.RecordProfilePath(index, "/x"));
    }
    EXPECT_TRUE(QDir(app).isEmpty());
}

TEST_F(ProfileFilesTest, AtStartAFileMadeAnewHoldsTheLoadedConfigurationNotDefaults) {
    // The store loaded the user's keys, and no profile exists yet: first start with existing
    // settings, a removed Profile folder, or a new application folder.
    profiles.LoadStartupProfile(0);
    const QString path = inProfileFolder("Profile 1.pro");
    EXPECT_EQ(
        fileBytes(path),
        profileBytes({.name = "Profile 1", .comb = 0x44, .macro = 0x33, .keys = keysInMemory}));
    EXPECT_EQ(recorded(0), path);
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignMacro, 0}));
    EXPECT_EQ(MacroTable::image()[0], 0x33);
    EXPECT_EQ(view.shown.back(), (ProfileInfo{"Profile 1", "", "", "", 0}));

    // The next save keeps them.
    profiles.SaveCurrentProfile(0);
    EXPECT_EQ(fileBytes(path).mid(KeysAt), keysInMemory);
    EXPECT_TRUE(messages.isEmpty());

    // A profile the companion asks for later is a fresh default one, as before.
    profiles.LoadCurrentProfile(1);
    EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignDefault, 0}));
}

TEST_F(ProfileFilesTest, AFileAtTheDefaultPathIsTakenOverWhenTheIndexNamesNoFile) {
    QDir().mkpath(app + "Profile");
    // The recorded path names something that is not a regular file: a folder, nothing at all, a
    // FIFO or a device.
    QDir().mkpath(app + "a folder.pro");
    ASSERT_EQ(::mkfifo(QFile::encodeName(app + "fifo.pro").constData(), 0644), 0);
    const struct {
        const char* what;
        QString recordedPath;
    } cases[] = {{"a folder", app + "a folder.pro"},
                 {"a missing file", app + "missing.pro"},
                 {"a FIFO", app + "fifo.pro"},
                 {"a device", "/dev/zero"}};
    const QByteArray mine =
        profileBytes({.name = "Mine", .comb = 1, .keys = keySection(AssignMedia, 0)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(inProfileFolder("Profile 3.pro"), mine);
        record(2, c.recordedPath);
        // In each case the startup load must use the default "Profile 3.pro" instead, keep its
        // bytes, load its media keys and record its path.
        profiles.LoadStartupProfile(2);
        EXPECT_EQ(fileBytes(inProfileFolder("Profile 3.pro")), mine);
        EXPECT_EQ(KeyTable::instance().entry(20), (KeyAssignment{20, AssignMedia, 0}));
        EXPECT_EQ(recorded(2), inProfileFolder("Profile 3.pro"));

        // The dialog's row takes it over as well, and so does a save.
        record(2, c.recordedPath);
        EXPECT_EQ(profiles.LoadProfileRow(2).image.toByteArray(), mine);
        profiles.SaveCurrentProfile(2);
        EXPECT_EQ(fileBytes(inProfileFolder("Profile 3.pro")).mid(KeysAt),
                  keySection(AssignMedia, 0));
    }
    // The folder named by the index is never removed or replaced.
    EXPECT_TRUE(QFileInfo(app + "a folder.pro").isDir());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProfileFilesTest, InALongApplicationFolderTheRecordedFilesStayTheUsers) {
    // 300 characters, in folders of a length a file system allows.
    QString longApp = app;
    // Each pass adds up to 100 'd' plus a slash, and the last pass adds exactly 300 - size
    // characters. An app folder of 40 characters grows to 141, then 241, then 300.
    while (longApp.size() < 300)
        longApp += QString(std::min<qsizetype>(100, 299 - longApp.size()), QLatin1Char('d')) + "/";
    ASSERT_EQ(longApp.size(), 300);
    QDir().mkpath(longApp);
    // Point the executable directory at the long folder, so the index and the Profile folder are
    // looked up there.
    Paths::setExecutableDirectoryForTesting(longApp);

    // The first start makes profile 1 and records its path, longer than the index's reader
    // takes; the user then gives it keys.
    profiles.LoadStartupProfile(0);
    const QString path = longApp + "Profile/Profile 1.pro";
    ASSERT_TRUE(QFile::exists(path));
    KeyTable::instance().entry(25) = {25, AssignSingleKey, 0x42};
    profiles.SaveCurrentProfile(0);

    // Every later start finds that file and its keys.
    for (int start = 0; start < 2; ++start) {
        // A new ProfileFiles each pass models a fresh start that sees only what is on disk.
        ProfileFiles again;
        again.setTexts("Profile", "Profiles");
        again.setLayoutCodes(layoutCodes());
        // The key is reset before loading, so finding 0x42 again proves it came from the saved
        // file.
        KeyTable::instance().entry(25) = {25, AssignDefault, 0};
        again.LoadStartupProfile(0);
        EXPECT_EQ(KeyTable::instance().entry(25), (KeyAssignment{25, AssignSingleKey, 0x42}));
        EXPECT_EQ(again.LoadProfileRow(0).path, path);
    }
    // No second default file was made on any of the starts.
    EXPECT_EQ(QDir(longApp + "Profile").entryList(QDir::Files), QStringList{"Profile 1.pro"});

    // A long path other than the default one would come back cut: it is never recorded.
    EXPECT_TRUE(profiles.canRecord(0, path));
    EXPECT_FALSE(profiles.canRecord(1, path));
    EXPECT_FALSE(profiles.canRecord(0, longApp + "Profile/Mine.pro"));
    EXPECT_TRUE(profiles.canRecord(0, app + "Profile/Mine.pro"));
    // A path of 257 characters may be recorded, but one of 258 may not.
    EXPECT_TRUE(profiles.canRecord(0, "/" + QString(256, 'x')));
    EXPECT_FALSE(profiles.canRecord(0, "/" + QString(257, 'x')));

    // A value cut by the reader never names a file to write, even where one lies at the cut
    // path: it means the default path.
    const QString cut = app + QString(259 - app.size(), 'c');
    writeRaw(cut, "someone else's");
    IniFile(longApp + "Profile.ini").writeString("Profiles", "Profile2", cut + "more.pro");
    EXPECT_EQ(profiles.ResolveProfilePath(1), longApp + "Profile/Profile 2.pro");
    profiles.SaveCurrentProfile(1);
    EXPECT_EQ(fileBytes(cut), "someone else's");
    // Restores the executable directory so later cases find the usual application folder.
    Paths::setExecutableDirectoryForTesting(app);
}

TEST_F(ProfileFilesTest, ReadOnlyFilesAreNeverReplacedAndTheMainWindowsSaveSaysWhy) {
    const QString path = inProfileFolder("Profile 1.pro");
    profiles.LoadCurrentProfile(0);
    const QByteArray before = fileBytes(path);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ProfileRow row = profiles.LoadProfileRow(0);
    row.image.setDocName("edited");

    profiles.SaveCurrentProfile(0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path));
    // The message names the file and the system text for EACCES.
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(EACCES))));
    // The dialog's writes are skipped without a word; export says why.
    EXPECT_FALSE(profiles.WriteRowFile(row));
    profiles.ApplySelectedProfile(row, 0);
    profiles.ResetCurrentProfile(0);
    // Writing the row, applying it and resetting all skip the read-only file without adding a
    // message.
    EXPECT_EQ(messages.size(), 1);
    // Export is the only one of these dialog steps that reports the failure.
    EXPECT_FALSE(profiles.ExportProfileFile(row, path));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(fileBytes(path), before);

    // Export into a folder that cannot hold the file says so too.
    EXPECT_FALSE(profiles.ExportProfileFile(row, app + "no such folder/out.pro"));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].contains(app + "no such folder/out.pro"));
}

TEST_F(ProfileFilesTest, InAProfileFolderThatMayNotBeWrittenTheFileIsSavedInPlace) {
    using namespace ordinary_user;
    const QString path = inProfileFolder("Profile 1.pro");
    profiles.LoadCurrentProfile(0);
    writeRaw(path, fileBytes(path) + "tail");
    for (const QString& p : {path, app + "Profile", app + "Profile.ini", app})
        giveToOrdinaryUser(p, TempWorld::current().root());
    ::chmod(QFile::encodeName(app + "Profile").constData(), 0555);

    KeyTable::instance().entry(21) = {21, AssignSingleKey, 0x43};
    // The save must produce no message when run through ordinary_user::run.
    EXPECT_TRUE(run([&] {
        profiles.SaveCurrentProfile(0);
        return messages.isEmpty();
    }));
    ::chmod(QFile::encodeName(app + "Profile").constData(), 0755);
    const QByteArray saved = fileBytes(path);
    // Record 1 in ascending order is key 21 (0x15), with the new value 0x43; the tail after the
    // profile is kept.
    EXPECT_EQ(saved.mid(KeysAt + 12, 12), QByteArray("\x15\0\0\0\x09\0\0\0\x43\0\0\0", 12));
    EXPECT_TRUE(saved.endsWith("tail"));
}

TEST_F(ProfileFilesTest, AHugeProfileFileIsReadAndSavedByItsProfileBytesOnly) {
    // A gigabyte, nearly all hole, with something of the user's at its end.
    const QString path = inProfileFolder("Profile 1.pro");
    profiles.LoadCurrentProfile(0);
    // 1 GiB, written only at its last four bytes, so the rest is a hole.
    const qint64 size = qint64(1) << 30;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(size - 4));
        ASSERT_EQ(file.write("tail"), 4);
    }
    ASSERT_TRUE(profiles.ReadProfileFile(path));
    KeyTable::instance().entry(20) = {20, AssignSingleKey, 0x41};
    profiles.SaveCurrentProfile(0);

    EXPECT_TRUE(messages.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), size);
    EXPECT_EQ(file.read(ProfileSize).mid(KeysAt, 12),
              QByteArray("\x14\0\0\0\x09\0\0\0\x41\0\0\0", 12));
    ASSERT_TRUE(file.seek(size - 4));
    EXPECT_EQ(file.read(4), "tail");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The allocated blocks stay under 4 MiB, so the save wrote only the profile's bytes rather
    // than the whole gigabyte.
    EXPECT_LT(info.st_blocks * 512, 4 << 20);  // still sparse
}

TEST_F(ProfileFilesTest, OnlyAFileOfExactlyAProfilesSizeCanBeImported) {
    ProfileRow row = profiles.LoadProfileRow(0);
    const ProfileRow before = row;
    const QByteArray image = profileBytes({.name = "x", .docName = "imported"});
    const struct {
        const char* name;
        QByteArray content;
    } refused[] = {{"empty.pro", ""},
                   {"short.pro", image.left(ProfileSize - 1)},
                   {"long.pro", image + "x"},
                   {"notes.txt", "my notes"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        messages.clear();
        writeRaw(app + c.name, c.content);
        EXPECT_FALSE(profiles.ImportProfileFile(row, app + c.name));
        EXPECT_EQ(row.path, before.path);
        EXPECT_TRUE(row.image == before.image);
        EXPECT_EQ(fileBytes(app + c.name), c.content);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.name));
        // Each refusal names the file and the required size, 185476.
        EXPECT_TRUE(messages[0].contains("185476"));
    }
    // Neither a FIFO nor a device is read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(app + "fifo.pro").constData(), 0644), 0);
    EXPECT_FALSE(profiles.ImportProfileFile(row, app + "fifo.pro"));
    EXPECT_FALSE(profiles.ImportProfileFile(row, "/dev/zero"));

    writeRaw(app + "right.pro", image);
    EXPECT_TRUE(profiles.ImportProfileFile(row, app + "right.pro"));
    EXPECT_EQ(row.docName, "imported");
}

TEST_F(ProfileFilesTest, StaleTemporaryFilesGoAtStartAndNoneOfTheUsersFiles) {
    QDir().mkpath(app + "Profile");
    const QStringList files = {app + ".Profile.ini.halda-abc123",
                               app + "Profile/.Profile 1.pro.halda-000aaa",
                               app + "Profile/.Mine.pro.old", app + "Profile/Mine.pro"};
    for (const QString& file : files) {
        writeRaw(file, "x");
        // Both times are set 60 seconds back, so every file counts as old, not as one a running
        // save may still be writing.
        const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    }
    profiles.LoadStartupProfile(0);
    // Files ending in ".halda-" and a suffix are removed, but a dotted ".old" file and the user's
    // profile stay.
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
    EXPECT_TRUE(QFile::exists(files[3]));
}

TEST_F(ProfileFilesTest, AFileWithFarMoreDataThanAProfileIsLeftAloneAndThatSaidOnce) {
    const QString path = inProfileFolder("Profile 1.pro");
    profiles.LoadCurrentProfile(0);
    // Unlike the sparse gigabyte file, this one holds 3 MiB of real data past the profile.
    const QByteArray content = fileBytes(path) + QByteArray(3 << 20, 'd');
    writeRaw(path, content);
    KeyTable::instance().entry(20) = {20, AssignSingleKey, 0x41};
    // Three saves give one message between them, and the file stays byte for byte as it was.
    for (int save = 0; save < 3; ++save)
        profiles.SaveCurrentProfile(0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(fileBytes(path) == content);
}

// An installed copy lies in a folder only root may write: its profiles go to the user's data
// folder, made on first use, and nothing is written beside the executable.
TEST_F(ProfileFilesTest, AnInstalledCopyKeepsItsProfilesInTheUserDataFolder) {
    ScopedEnvironment environment;
    const QString dataHome = TempWorld::current().root() + "/data";
    // The user data folder is taken from XDG_DATA_HOME, pointed here at a folder inside the test
    // root.
    environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome));
    // The marker file in the application folder makes this an installed copy.
    QFile marker(app + Paths::InstalledMarker);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    profiles.LoadCurrentProfile(0);
    profiles.SaveCurrentProfile(0);

    // Profiles and the index go under halda/ in the data folder.
    const QString home = dataHome + "/halda/";
    EXPECT_EQ(ProfileFiles::iniPath(), home + "Profile.ini");
    EXPECT_EQ(ProfileFiles::profileDirectory(), home + "Profile");
    const QString path = home + "Profile/Profile 1.pro";
    EXPECT_EQ(QFileInfo(path).size(), ProfileSize);
    EXPECT_EQ(fileBytes(home + "Profile.ini"),
              "[Profiles]\nProfile1=" + QFile::encodeName(path) + "\n");
    // Nothing but the marker may appear beside the executable.
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{Paths::InstalledMarker});
    EXPECT_TRUE(ProfileFiles::profileDirectoryExists());
    EXPECT_TRUE(messages.isEmpty());
}
