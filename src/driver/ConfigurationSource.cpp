/*
 * Chooses the Configuration the driver applies. While RunningPrograms reports a bound program in
 * force, that profile's snapshot is used; otherwise it is the snapshot built from the registry
 * images. State keeps the last good images and snapshots and rebuilds a snapshot only when the
 * stored bytes differ. Each entry point changes what it must and then calls update. update picks a
 * snapshot, emits changed when the pointer differs, and emits profileInForce when the in-force
 * index moves. start sets the layout letters that every snapshot built afterwards uses.
 */
#include "driver/ConfigurationSource.h"

#include "driver/Configuration.h"
#include "driver/RunningPrograms.h"
#include "model/CombTable.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/IniFile.h"
#include "platform/LittleEndian.h"
#include "platform/Registry.h"
#include "platform/RegularFile.h"
#include "store/ProfileFiles.h"
#include "store/ProfileImage.h"
#include "store/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

// The three raw registry values. They are compared whole, so a reload with unchanged bytes keeps
// the existing snapshot.
struct StoredImages {
    QByteArray keys;
    QByteArray macros;
    QByteArray combinations;

    friend bool operator==(const StoredImages&, const StoredImages&) = default;
};

// The view points into the array's own storage and is valid only while the array lives unmodified.
std::span<const std::uint8_t> bytes(const QByteArray& array) {
    return {reinterpret_cast<const std::uint8_t*>(array.constData()), std::size_t(array.size())};
}

// One value read without writing anything back: the driver never stores defaults, that is the
// tool's part. Empty, with the reason in problem, unless the value is binary and of its size.
std::optional<QByteArray> readExact(const Registry& key, const QString& name, qsizetype size,
                                    QString& problem) {
    // The buffer holds exactly size bytes, and the size check below also rejects a shorter value.
    QByteArray buffer(size, '\0');
    const auto info =
        key.queryValue(name, {reinterpret_cast<std::uint8_t*>(buffer.data()), std::size_t(size)});
    if (!info) {
        problem = QStringLiteral("%1 is missing, unreadable or too long").arg(name);
        return std::nullopt;
    }
    if (info->type != Registry::RegBinary) {
        problem = QStringLiteral("%1 is not binary").arg(name);
        return std::nullopt;
    }
    if (qsizetype(info->size) != size) {
        problem = QStringLiteral("%1 holds %2 bytes, not %3").arg(name).arg(info->size).arg(size);
        return std::nullopt;
    }
    return buffer;
}

// Only a binary value of exactly four bytes is accepted, read little-endian; anything else gives
// no value.
std::optional<std::int32_t> readInt32(const Registry& key, const QString& name) {
    std::array<std::uint8_t, 4> buffer{};
    const auto info = key.queryValue(name, buffer);
    if (!info || info->type != Registry::RegBinary || info->size != buffer.size())
        return std::nullopt;
    return le::readI32(buffer, 0);
}

}  // namespace

struct ConfigurationSource::State {
    explicit State(ConfigurationSource* source) : source(source) {}

    ConfigurationSource* source;
    // US positions until start reads the system layout.
    Configuration::Letters letters = Configuration::usLetters();
    std::function<void(const QString&)> reporter;

    // Empty until the first good read. report uses this to tell whether a last good configuration
    // stays.
    std::optional<StoredImages> storedImages;
    std::shared_ptr<const Configuration> stored = Configuration::passThrough();
    // The profile index the stored values were saved from, 0 when missing or out of range. It is
    // sent when the stored values come back into force.
    int storedSelection = 0;
    std::optional<std::int32_t> reportRate;
    // Set by restoreDefaults and cleared by reloadStored; while it is set, update chooses
    // pass-through.
    bool restored = false;
    // Cleared by a good read, so a problem that comes back after a good read is told again.
    QString lastProblem;

    struct Profile {
        QByteArray image;
        std::shared_ptr<const Configuration> configuration;
    };
    std::array<std::optional<Profile>, ProfileFiles::ProfileCount> profiles;
    RunningPrograms* programs = nullptr;

    std::shared_ptr<const Configuration> current = Configuration::passThrough();
    // -1 while the stored values are in force.
    int inForce = -1;

    void report(const QString& problem) {
        // Only a repeat of the very last problem is suppressed; a different problem in between
        // lets it be told again.
        if (problem == lastProblem)
            return;
        lastProblem = problem;
        if (reporter) {
            reporter(problem);
        } else {
            std::fprintf(stderr, "Zelt_Setting: %s\n", problem.toLocal8Bit().constData());
            std::fflush(stderr);
        }
    }

    void readStored() {
        QString problem;
        std::optional<StoredImages> images;
        if (std::optional<Registry> key = Registry::openKey(SettingsStore::KeyPath)) {
            // The values are read in the order keys, macros, combinations, and the first failure
            // stops the rest. problem therefore names the first bad value.
            auto keys =
                readExact(*key, SettingsStore::KeySettingName, KeySettingImage::Size, problem);
            auto macros = keys ? readExact(*key, SettingsStore::MacroSettingName,
                                           MacroTable::ImageSize, problem)
                               : std::nullopt;
            auto combinations = macros ? readExact(*key, SettingsStore::CombSettingName,
                                                   CombTable::ImageSize, problem)
                                       : std::nullopt;
            if (combinations)
                images = StoredImages{*keys, *macros, *combinations};
            // The rate and the selection are read even when the images were bad.
            reportRate = readInt32(*key, SettingsStore::RateSettingName);
            const auto selection = readInt32(*key, SettingsStore::ProSettingSelName);
            storedSelection = selection ? ProfileFiles::checkedIndex(*selection).value_or(0) : 0;
        } else {
            problem = QStringLiteral("no settings are stored yet");
        }

        // On failure, stored is left as it was: the last good snapshot, or pass-through if there
        // never was one.
        if (!images) {
            report(QStringLiteral("the stored settings cannot be used (%1); %2")
                       .arg(problem, storedImages
                                         ? QStringLiteral("the last good configuration stays")
                                         : QStringLiteral("every key keeps its own function")));
            return;
        }
        lastProblem.clear();
        if (storedImages && *storedImages == *images)
            return;
        storedImages = images;
        stored = Configuration::fromImages(bytes(images->keys), bytes(images->macros),
                                           bytes(images->combinations), letters);
    }

    // The profiles from Profile.ini and their files, read as the tool reads them. Only a
    // profile with the automatic switch on and a program counts; a profile whose content did
    // not change keeps its configuration, so a rewrite of the same file changes nothing.
    void readProfiles() {
        const IniFile ini(ProfileFiles::iniPath());
        std::vector<RunningPrograms::Binding> bindings;
        std::vector<QString> files;
        for (int index = 0; index < ProfileFiles::ProfileCount; ++index) {
            std::optional<Profile>& profile = profiles[std::size_t(index)];
            const QString path =
                ini.readString(ProfileFiles::IniSection, ProfileFiles::iniKey(index));
            // An empty or relative path clears the slot.
            if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
                profile.reset();
                continue;
            }
            // files collects every absolute path, including profiles that do not switch
            // automatically.
            files.push_back(path);
            // At most ProfileImage::Size bytes are read; an unreadable file clears the slot.
            const auto file = RegularFile::read(path, qint64(ProfileImage::Size));
            const ProfileImage image =
                ProfileImage::fromFileContent(file ? file->bytes : QByteArray());
            if (!file || image.autoSwitch() == 0 || image.programPath().isEmpty()) {
                profile.reset();
                continue;
            }
            bindings.push_back({index, image.programPath()});
            const QByteArray content = image.toByteArray();
            if (profile && profile->image == content)
                continue;
            profile =
                Profile{content, Configuration::fromImages(image.keySection(), image.macroSection(),
                                                           image.combSection(), letters)};
        }
        programs->setBindings(bindings, files);
    }

    void update() {
        // A running profile whose slot was cleared falls back to the stored snapshot.
        const int running = programs->profileInForce();
        std::shared_ptr<const Configuration> chosen = stored;
        int nowInForce = -1;
        if (running >= 0 && profiles[std::size_t(running)]) {
            chosen = profiles[std::size_t(running)]->configuration;
            nowInForce = running;
        }
        if (restored) {
            // Every key its own function until the next reload; a program starting or
            // ending meanwhile takes effect then.
            chosen = Configuration::passThrough();
            // The in-force index stays as it was, so no profileInForce goes out while defaults are
            // restored.
            nowInForce = inForce;
        }
        const int wasInForce = inForce;
        inForce = nowInForce;
        // The comparison is by pointer. A rebuilt snapshot counts as a change even if its content
        // is the same, while a reused one does not.
        if (chosen != current) {
            current = chosen;
            emit source->changed();
        }
        if (nowInForce != wasInForce) {
            // Back on the stored values, the tool is told which profile those came from.
            emit source->profileInForce(nowInForce >= 0 ? nowInForce : storedSelection);
        }
    }
};

ConfigurationSource::ConfigurationSource(QObject* parent)
    : QObject(parent), state_(std::make_unique<State>(this)) {
    state_->programs = new RunningPrograms(this);
    // A profile change rereads the profile files before choosing again; a change of running
    // programs only chooses again.
    connect(state_->programs, &RunningPrograms::profilesChanged, this, [this] {
        state_->readProfiles();
        state_->update();
    });
    connect(state_->programs, &RunningPrograms::runningChanged, this, [this] { state_->update(); });
}

ConfigurationSource::~ConfigurationSource() = default;

std::shared_ptr<const Configuration> ConfigurationSource::current() const {
    return state_->current;
}

void ConfigurationSource::start() {
    // The letters come first, because every snapshot built afterwards uses them. The watcher
    // starts only after readProfiles has given it its bindings.
    state_->letters = Configuration::layoutLetters();
    state_->readStored();
    state_->readProfiles();
    state_->programs->start();
    state_->update();
}

void ConfigurationSource::reloadStored() {
    // Even if the values are unchanged, clearing restored makes update switch back from
    // pass-through to the stored snapshot.
    state_->restored = false;
    state_->readStored();
    state_->update();
}

void ConfigurationSource::restoreDefaults() {
    // Profiles are still reread meanwhile, but none takes effect until the next reloadStored.
    state_->restored = true;
    state_->update();
}

std::optional<std::int32_t> ConfigurationSource::reportRate() const {
    return state_->reportRate;
}

int ConfigurationSource::profileInForceIndex() const {
    return state_->inForce;
}

void ConfigurationSource::setReporter(std::function<void(const QString&)> reporter) {
    state_->reporter = std::move(reporter);
}
