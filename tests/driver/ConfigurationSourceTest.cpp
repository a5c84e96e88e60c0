/*
 * Checks how ConfigurationSource turns stored registry values and profile files into the
 * configuration in force. It judges each result by what a fresh Translator sends for the key A.
 * Each test first writes values with storeValues and profiles with profile, then calls start.
 * Later changes are followed through reloadStored and restoreDefaults, or by polling with
 * aSendsNow while bound programs start and end. Reported problems are collected in problems, and
 * the changed and profileInForce signals are counted with QSignalSpy.
 */
#include "driver/Configuration.h"
#include "driver/ConfigurationSource.h"
#include "driver/Translator.h"
#include "model/CombTable.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/IniFile.h"
#include "platform/KeyboardLayout.h"
#include "platform/LittleEndian.h"
#include "platform/Registry.h"
#include "store/ProfileFiles.h"
#include "store/ProfileImage.h"
#include "store/SettingsStore.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A key image in which the key A sends the given key.
KeySettingImage aSends(int evdevTarget) {
    // The image is filled only in its first record: byte 0 holds the virtual key of A, bytes 4..7
    // the assignment type and bytes 8..11 the target's virtual key, each as a little-endian int.
    KeySettingImage image;
    image.bytes[0] = std::uint8_t(KeyboardLayout::virtualKey(KEY_A));
    le::writeI32(image.bytes, 4, AssignSingleKey);
    le::writeI32(image.bytes, 8, KeyboardLayout::virtualKey(evdevTarget));
    return image;
}

// What the key A sends under a configuration.
int whatASends(const std::shared_ptr<const Configuration>& configuration) {
    // A new translator for each question, so nothing from an earlier press changes the answer.
    Translator translator;
    translator.setConfiguration(configuration, 0);
    const OutputEvents out = translator.key(KEY_A, 1, 0);
    // The code of the first event the press sends, or 0 when it sends nothing.
    return out.empty() ? 0 : out.front().code;
}

std::span<const std::uint8_t> zeros(std::size_t size) {
    // One buffer sized for the macro image serves every caller, which takes a prefix of it, so
    // size must not exceed MacroTable::ImageSize.
    static const std::vector<std::uint8_t> bytes(MacroTable::ImageSize, 0);
    return std::span(bytes).first(size);
}

// Writes every value the tests read back under SettingsStore::KeyPath: the macro and combination
// tables are all zeros, and the selection is a 4-byte little-endian int.
void storeValues(const KeySettingImage& keys, int profileSelection = 0) {
    auto key = Registry::createKey(SettingsStore::KeyPath);
    ASSERT_TRUE(key);
    std::array<std::uint8_t, 4> selection{};
    le::writeI32(selection, 0, profileSelection);
    key->setValue(SettingsStore::KeySettingName, Registry::RegBinary, keys.bytes);
    key->setValue(SettingsStore::MacroSettingName, Registry::RegBinary,
                  zeros(MacroTable::ImageSize));
    key->setValue(SettingsStore::CombSettingName, Registry::RegBinary, zeros(CombTable::ImageSize));
    // First byte 8 and the rest zero, which StartsWithTheStoredValues reads back as report rate 8.
    key->setValue(SettingsStore::RateSettingName, Registry::RegBinary,
                  std::array<std::uint8_t, 4>{8});
    key->setValue(SettingsStore::ProSettingSelName, Registry::RegBinary, selection);
}

class DriverConfigurationSource : public ::testing::Test {
protected:
    DriverConfigurationSource() {
        KeyboardLayout::setLayout(QStringLiteral("us"));
        // Every problem is appended, so a test can count how often one was told.
        source.setReporter([this](const QString& problem) { problems.append(problem); });
    }

    ~DriverConfigurationSource() override {
        // Programs still running are killed and waited for, so no copy of sleep outlives its test.
        for (auto& program : programs) {
            program->kill();
            program->waitForFinished();
        }
    }

    QString world() const { return TempWorld::current().root(); }

    // A copy of a small program in the test's folder, so that only this test runs it.
    QString program(const QString& name) {
        const QString path = world() + QLatin1Char('/') + name;
        // The copy gets a path inside the test's own folder, so a profile bound to that path
        // matches only the process this test starts.
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

    QProcess* run(const QString& path) {
        programs.push_back(std::make_unique<QProcess>());
        // The argument 60 keeps sleep alive for a minute, longer than any wait here.
        programs.back()->start(path, {QStringLiteral("60")});
        EXPECT_TRUE(programs.back()->waitForStarted());
        return programs.back().get();
    }

    static void end(QProcess* process) {
        process->kill();
        process->waitForFinished();
    }

    // A profile file recorded for the index in Profile.ini, binding the program.
    void profile(int index, const QString& programPath, int autoSwitch, int aTarget) {
        ProfileImage image;
        image.setName(QStringLiteral("profile %1").arg(index + 1));
        image.setProgramPath(programPath);
        image.setAutoSwitch(autoSwitch);
        const KeySettingImage keys = aSends(aTarget);
        std::ranges::copy(keys.bytes, image.keySection().begin());
        QDir().mkpath(ProfileFiles::profileDirectory());
        const QString path =
            ProfileFiles::profileDirectory() + QStringLiteral("/p%1.pro").arg(index);
        // Replaced whole, as the tool writes it.
        QFile file(path + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image.toByteArray());
        file.close();
        ::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData());
        // The path is recorded under the index's key in Profile.ini.
        IniFile(ProfileFiles::iniPath())
            .writeString(ProfileFiles::IniSection, ProfileFiles::iniKey(index), path);
    }

    bool aSendsNow(int code) {
        // Profile and process changes reach the source later, so this polls for up to 5000 ms
        // instead of checking once.
        return waitUntil([&] { return whatASends(source.current()) == code; }, 5000);
    }

    ConfigurationSource source;
    QStringList problems;
    std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(DriverConfigurationSource, StartsWithTheStoredValues) {
    storeValues(aSends(KEY_B));
    QSignalSpy changed(&source, &ConfigurationSource::changed);
    source.start();
    EXPECT_EQ(whatASends(source.current()), KEY_B);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(source.reportRate(), 8);
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(DriverConfigurationSource, WithoutStoredValuesEveryKeyIsItselfAndNothingIsWritten) {
    source.start();
    EXPECT_EQ(whatASends(source.current()), KEY_A);
    // The missing values give exactly one problem.
    EXPECT_EQ(problems.size(), 1);
    source.reloadStored();
    EXPECT_EQ(problems.size(), 1) << "a problem is told once";
    // No key directory was created for the settings.
    EXPECT_FALSE(QFileInfo::exists(Registry::keyDirectory(SettingsStore::KeyPath)));
}

// A value that cannot be used leaves the last good configuration in force, and is told once.
TEST_F(DriverConfigurationSource, BadValuesKeepTheLastGoodConfiguration) {
    storeValues(aSends(KEY_B));
    source.start();
    struct Damage {
        const char* what;
        QString value;
        std::uint32_t type;
        std::size_t size;  // 0: the value is removed
    };
    // Each damage is applied on top of good values stored again, so each one starts from the same
    // configuration in which A sends B.
    const Damage damages[] = {
        {"short key table", SettingsStore::KeySettingName, Registry::RegBinary, 600},
        {"long key table", SettingsStore::KeySettingName, Registry::RegBinary, 1200},
        {"key table of another type", SettingsStore::KeySettingName, Registry::RegDword, 1104},
        {"no macro table", SettingsStore::MacroSettingName, 0, 0},
        {"short combination table", SettingsStore::CombSettingName, Registry::RegBinary, 4},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        storeValues(aSends(KEY_B));
        source.reloadStored();
        const QString valuePath =
            Registry::keyDirectory(SettingsStore::KeyPath) + QLatin1Char('/') + damage.value;
        if (damage.size == 0) {
            QFile::remove(valuePath);
        } else {
            std::vector<std::uint8_t> bytes(damage.size, 0);
            // Even a table whose bytes would say otherwise.
            const KeySettingImage other = aSends(KEY_C);
            // Up to 12 bytes of an image in which A sends C are copied in, so the damaged value
            // still begins with a readable record; it must be refused all the same.
            std::copy_n(other.bytes.begin(), std::min<std::size_t>(damage.size, 12), bytes.begin());
            Registry::openKey(SettingsStore::KeyPath)->setValue(damage.value, damage.type, bytes);
        }
        problems.clear();
        QSignalSpy changed(&source, &ConfigurationSource::changed);
        source.reloadStored();
        // A second reload of the same damage must neither report again nor emit changed.
        source.reloadStored();
        EXPECT_EQ(whatASends(source.current()), KEY_B);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(problems.size(), 1);
    }
}

TEST_F(DriverConfigurationSource, RestoreGivesEveryKeyItsOwnFunctionUntilTheNextReload) {
    storeValues(aSends(KEY_B));
    source.start();
    QSignalSpy changed(&source, &ConfigurationSource::changed);
    source.restoreDefaults();
    EXPECT_EQ(whatASends(source.current()), KEY_A);
    storeValues(aSends(KEY_C));
    source.reloadStored();
    EXPECT_EQ(whatASends(source.current()), KEY_C);
    // The restore and the reload each emit changed once.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DriverConfigurationSource, ABoundProgramsProfileIsInForceWhileItRuns) {
    // Selection 4 is what profileInForce reports once no bound program runs.
    storeValues(aSends(KEY_B), 4);
    const QString game = program(QStringLiteral("game"));
    // Only profile 2 binds the program with the switch on; profile 3 has it off and profile 4
    // binds no program.
    profile(2, game, 1, KEY_C);
    // The same program bound with the switch off, and another profile without a program.
    profile(3, game, 0, KEY_D);
    profile(4, QString(), 1, KEY_E);
    source.start();
    QSignalSpy inForce(&source, &ConfigurationSource::profileInForce);
    EXPECT_EQ(whatASends(source.current()), KEY_B);

    QProcess* running = run(game);
    ASSERT_TRUE(aSendsNow(KEY_C));
    EXPECT_EQ(source.profileInForceIndex(), 2);
    ASSERT_EQ(inForce.count(), 1);
    EXPECT_EQ(inForce.at(0).at(0).toInt(), 2);

    end(running);
    ASSERT_TRUE(aSendsNow(KEY_B));
    EXPECT_EQ(source.profileInForceIndex(), -1);
    ASSERT_EQ(inForce.count(), 2);
    EXPECT_EQ(inForce.at(1).at(0).toInt(), 4) << "the profile the stored values came from";
}

TEST_F(DriverConfigurationSource, TheProgramStartedLastWinsUntilItEnds) {
    storeValues(aSends(KEY_B));
    const QString first = program(QStringLiteral("first"));
    const QString second = program(QStringLiteral("second"));
    profile(0, first, 1, KEY_C);
    profile(5, second, 1, KEY_D);
    source.start();

    QProcess* firstRunning = run(first);
    ASSERT_TRUE(aSendsNow(KEY_C));
    // Starting a second bound program overrides the first, and ending it brings back the first
    // one's profile.
    QProcess* secondRunning = run(second);
    ASSERT_TRUE(aSendsNow(KEY_D));
    end(secondRunning);
    ASSERT_TRUE(aSendsNow(KEY_C));
    end(firstRunning);
    ASSERT_TRUE(aSendsNow(KEY_B));
}

TEST_F(DriverConfigurationSource, FindsABoundProgramThatRunsAlreadyThroughALink) {
    storeValues(aSends(KEY_B));
    const QString game = program(QStringLiteral("game"));
    const QString link = world() + QStringLiteral("/link-to-game");
    ASSERT_TRUE(QFile::link(game, link));
    // The profile names the link; the test expects it to match the process started from the file
    // the link points to.
    profile(1, link, 1, KEY_C);
    // A path that does not exist is never matched.
    profile(2, world() + QStringLiteral("/missing"), 1, KEY_D);
    QProcess* running = run(game);
    // The program starts before start, so it is found among the processes already running.
    source.start();
    EXPECT_EQ(whatASends(source.current()), KEY_C);
    end(running);
    ASSERT_TRUE(aSendsNow(KEY_B));
}

TEST_F(DriverConfigurationSource, PicksUpChangedProfilesWithoutARestart) {
    storeValues(aSends(KEY_B));
    const QString game = program(QStringLiteral("game"));
    source.start();
    run(game);
    // The binding comes while the program runs, then its profile changes.
    profile(6, game, 1, KEY_C);
    ASSERT_TRUE(aSendsNow(KEY_C));
    // The same index is rewritten while the program runs, and the new content must take effect.
    profile(6, game, 1, KEY_D);
    ASSERT_TRUE(aSendsNow(KEY_D));
    // Switched off: the stored values again.
    profile(6, game, 0, KEY_D);
    ASSERT_TRUE(aSendsNow(KEY_B));
}

}  // namespace
