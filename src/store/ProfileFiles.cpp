#include "store/ProfileFiles.h"

#include "model/CombTable.h"
#include "model/MacroTable.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "store/ProfileView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
const QString ProfileExtension = QStringLiteral("pro");

void putDefaultRecord(ProfileImage::KeySection keys, int record, std::uint8_t keyCode) {
    const std::size_t at = std::size_t(record) * KeyAssignment::RecordSize;
    keys[at] = keyCode;
    le::writeI32(keys, at + 4, AssignDefault);
}

// The default keys in ascending key code, one per entry of the key table. A table that
// does not hold 92 entries leaves the section zero, and the user is told "error!".
void writeDefaultKeySection(ProfileImage::KeySection keys) {
    const KeyTable& table = KeyTable::instance();
    if (table.size() != std::size_t(KeySettingImage::KeyCount)) {
        MessageBox::show(QStringLiteral("error!"));
        return;
    }
    int record = 0;
    for (const auto& [code, assignment] : table)
        putDefaultRecord(keys, record++, code);
}

// A file's content as it is read into a zeroed image; none when it is no regular file or
// cannot be read. Never more than a profile holds is read, whatever lies there.
std::optional<ProfileImage> readImage(const QString& path) {
    const std::optional<RegularFile> file = RegularFile::read(path, qint64(ProfileImage::Size));
    if (!file)
        return std::nullopt;
    return ProfileImage::fromFileContent(file->bytes);
}

// Creates or replaces a file whole (or only its first bytes, keeping its tail). The profile
// folder is made first where the file is to lie in it. On failure errno tells why.
bool writeFile(const QString& path, const QByteArray& content,
               AtomicFile::Tail tail = AtomicFile::Tail::Drop) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    const QString folder = ProfileFiles::profileDirectory();
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(folder))
        Paths::makeDirectories(folder);
    return AtomicFile::replaceThroughLinks(path, content, tail);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void reportFileError(const QString& path, int error) {
    MessageBox::show(QStringLiteral("The profile file %1 could not be written: %2.")
                         .arg(path, systemError(error)));
}

void copySection(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) {
    std::ranges::copy(from, to.begin());
}
}  // namespace

std::optional<int> ProfileFiles::checkedIndex(std::int64_t value) {
    if (value < 0 || value >= ProfileCount)
        return std::nullopt;
    return int(value);
}

void ProfileFiles::setTexts(const QString& profileTitle, const QString& profile) {
    profileTitle_ = profileTitle;
    profile_ = profile;
}

QString ProfileFiles::iniPath() {
    return Paths::joinPath(Paths::profileHome(), QStringLiteral("Profile"), QStringLiteral("ini"));
}

QString ProfileFiles::profileDirectory() {
    return Paths::profileHome() + QStringLiteral("Profile");
}

bool ProfileFiles::profileDirectoryExists() {
    return QFileInfo(profileDirectory()).isDir();
}

QString ProfileFiles::iniKey(int index) {
    return QStringLiteral("Profile%1").arg(index + 1);
}

QString ProfileFiles::defaultName(int index) const {
    return QStringLiteral("%1 %2").arg(profileTitle_).arg(index + 1);
}

QString ProfileFiles::defaultPath(int index) const {
    return Paths::joinPath(profileDirectory(), defaultName(index), ProfileExtension);
}

QString ProfileFiles::recordedPath(int index) const {
    const QString value =
        IniFile(iniPath()).readString(IniSection, iniKey(index), defaultName(index));
    // A value as long as the reader's buffer may have been cut: it is the default path of a
    // long application folder (the only long path recorded, see canRecord), or no path of
    // ours, and never one to write to.
    if (value.isEmpty() || !QDir::isAbsolutePath(value) || value.size() > MaxRecordedPath)
        return defaultPath(index);
    return value;
}

bool ProfileFiles::canRecord(int index, const QString& path) const {
    return path.size() <= MaxRecordedPath || path == defaultPath(index);
}

void ProfileFiles::removeStaleTemporaries() {
    // The folders the profile routines write: the index file's and the profiles'.
    AtomicFile::removeStaleTemporaries(QFileInfo(iniPath()).absolutePath());
    AtomicFile::removeStaleTemporaries(profileDirectory());
}

ProfileImage ProfileFiles::defaultImage(const QString& name, bool keysInLayoutOrder) const {
    ProfileImage image;
    image.setName(name);
    if (keysInLayoutOrder) {
        for (int i = 0; i < KeySettingImage::KeyCount; ++i)
            putDefaultRecord(image.keySection(), i, layoutCodes_[std::size_t(i)]);
    } else {
        writeDefaultKeySection(image.keySection());
    }
    return image;
}

void ProfileFiles::writeKeySection(ProfileImage::KeySection section) const {
    const KeyTable& table = KeyTable::instance();
    if (table.size() != std::size_t(KeySettingImage::KeyCount)) {
        MessageBox::show(QStringLiteral("error"));
        return;
    }
    table.toRecords(section);
}

void ProfileFiles::showInfo(const ProfileInfo& info) {
    info_ = info;
    if (view_)
        view_->showProfileInfo(info_);
}

void ProfileFiles::refreshAllKeys() {
    if (view_)
        view_->refreshAllKeys();
}

QString ProfileFiles::ResolveProfilePath(int index) {
    return resolve(index, NewFile::Defaults);
}

QString ProfileFiles::resolve(int index, NewFile newFile) {
    if (!checkedIndex(index) || !Paths::makeProfileHome())
        return {};
    const QString path = recordedPath(index);
    if (RegularFile::isRegular(path))
        return path;
    // A file at the default path holds a profile the user had: it is taken over, never reset.
    const QString fallback = defaultPath(index);
    if (fallback != path && RegularFile::isRegular(fallback)) {
        RecordProfilePath(index, fallback);
        return fallback;
    }
    const bool made = newFile == NewFile::Defaults
                          ? CreateDefaultProfileFile(index, fallback)
                          : createFromRunningConfiguration(index, fallback);
    return made ? fallback : QString();
}

bool ProfileFiles::CreateDefaultProfileFile(int index, const QString& path) {
    if (!checkedIndex(index))
        return false;
    return createFile(index, path, defaultImage(defaultName(index), true));
}

bool ProfileFiles::createFromRunningConfiguration(int index, const QString& path) {
    if (!checkedIndex(index))
        return false;
    // Keys that cannot be stored (no usable layout) leave the layout's defaults in the file,
    // without a word: nothing the user did failed, and a box here would hold the start.
    ProfileImage image = defaultImage(defaultName(index), true);
    copySection(CombTable::image(), image.combSection());
    copySection(MacroTable::image(), image.macroSection());
    const KeyTable& table = KeyTable::instance();
    if (table.size() == std::size_t(KeySettingImage::KeyCount))
        table.toRecords(image.keySection());
    return createFile(index, path, image);
}

bool ProfileFiles::createFile(int index, const QString& path, const ProfileImage& image) {
    if (!writeFile(path, image.toByteArray())) {
        reportFileError(path, errno);
        return false;
    }
    RecordProfilePath(index, path);
    return true;
}

bool ProfileFiles::RecordProfilePath(int index, const QString& path) {
    if (!checkedIndex(index))
        return false;
    return IniFile(iniPath()).writeString(IniSection, iniKey(index), path);
}

bool ProfileFiles::ReadProfileFile(const QString& path) {
    const std::optional<ProfileImage> image = readImage(path);
    if (image) {
        const QString programPath = image->programPath();
        showInfo({image->name(), image->docName(), programPath,
                  ProfileInfo::programFileOf(programPath), image->autoSwitch()});
        copySection(image->combSection(), CombTable::image());
        copySection(image->macroSection(), MacroTable::image());
        KeySettingImage& keys = KeySettingImage::instance();
        copySection(image->keySection(), keys.bytes);
        KeyTable::instance().loadRecords(keys.bytes, layoutCodes_);
    }
    refreshAllKeys();
    return image.has_value();
}

bool ProfileFiles::WriteProfileFile(const QString& path) {
    // Only the profile's own bytes are read; whatever the file holds beyond them stays
    // without being read.
    const std::optional<RegularFile> existing = RegularFile::read(path, qint64(ProfileImage::Size));
    if (!existing) {
        reportFileError(path, RegularFile::isRegular(path) ? EACCES : ENOENT);
        return false;
    }

    // When the key table cannot be stored, the file keeps the keys it had.
    ProfileImage image;
    copySection(ProfileImage::fromFileContent(existing->bytes).keySection(), image.keySection());
    image.setName(info_.name);
    image.setProgramPath(info_.programPath);
    image.setDocName(info_.docName);
    image.setAutoSwitch(info_.autoSwitch);
    copySection(CombTable::image(), image.combSection());
    copySection(MacroTable::image(), image.macroSection());
    writeKeySection(image.keySection());

    if (!writeFile(path, image.toByteArray(), AtomicFile::Tail::Keep)) {
        const int error = errno;
        if (error != EFBIG) {
            reportFileError(path, error);
        } else if (!reportedTooLarge_.contains(path)) {
            // Said once: every later save would say it again.
            reportedTooLarge_.insert(path);
            MessageBox::show(
                QStringLiteral("The profile file %1 holds much more than a profile and is "
                               "left unchanged; the settings are saved without it.")
                    .arg(path));
        }
        return false;
    }
    return true;
}

void ProfileFiles::LoadCurrentProfile(int index) {
    if (!checkedIndex(index))
        return;
    ReadProfileFile(ResolveProfilePath(index));
}

void ProfileFiles::LoadStartupProfile(int index) {
    removeStaleTemporaries();
    if (!checkedIndex(index))
        return;
    // The configuration just loaded from the store is the user's: a profile file made anew
    // now holds it, so that it is neither replaced by defaults nor lost at the next save.
    ReadProfileFile(resolve(index, NewFile::FromRunningConfiguration));
}

void ProfileFiles::SaveCurrentProfile(int index) {
    if (!checkedIndex(index))
        return;
    const QString path = ResolveProfilePath(index);
    if (!path.isEmpty())
        WriteProfileFile(path);
    refreshAllKeys();
}

void ProfileFiles::ResetCurrentProfile(int index) {
    if (!checkedIndex(index))
        return;
    const QString path = recordedPath(index);
    const QString name = Paths::splitPath(path).baseName;
    if (!writeFile(path, defaultImage(name, false).toByteArray()))
        return;
    showInfo({name, {}, {}, {}, 0});
}

ProfileRow ProfileFiles::LoadProfileRow(int index) {
    ProfileRow row;
    if (!checkedIndex(index))
        return row;
    const QString candidate = recordedPath(index);
    if (const std::optional<ProfileImage> image = readImage(candidate)) {
        row.fill(candidate, *image);
        return row;
    }
    // A file at the default path is taken over, never reset.
    const QString path = defaultPath(index);
    if (const std::optional<ProfileImage> image = readImage(path)) {
        row.fill(path, *image);
        return row;
    }
    const ProfileImage image = defaultImage(defaultName(index), false);
    if (writeFile(path, image.toByteArray()))
        row.fill(path, image);
    return row;
}

bool ProfileFiles::ImportProfileFile(ProfileRow& row, const QString& chosenPath) {
    const QString name = QFileInfo(chosenPath).fileName();
    // One byte more than a profile tells a longer file from one that fits.
    const std::optional<RegularFile> file =
        RegularFile::read(chosenPath, qint64(ProfileImage::Size) + 1);
    if (!file) {
        MessageBox::show(QStringLiteral("%1 cannot be read as a profile file.").arg(name));
        return false;
    }
    // The row's file is rewritten whole on OK: anything but a profile would be destroyed.
    if (file->size != qint64(ProfileImage::Size)) {
        MessageBox::show(QStringLiteral("%1 is not a profile file: a profile file holds exactly "
                                        "%2 bytes, this one %3.")
                             .arg(name)
                             .arg(ProfileImage::Size)
                             .arg(file->size));
        return false;
    }
    row.fill(chosenPath, ProfileImage::fromFileContent(file->bytes));
    return true;
}

bool ProfileFiles::ExportProfileFile(const ProfileRow& row, const QString& chosenPath) {
    if (writeFile(chosenPath, row.image.toByteArray()))
        return true;
    MessageBox::show(QStringLiteral("The profile could not be exported to %1: %2.")
                         .arg(chosenPath, systemError(errno)));
    return false;
}

bool ProfileFiles::WriteRowFile(const ProfileRow& row) {
    if (row.path.isEmpty())
        return false;
    return writeFile(row.path, row.image.toByteArray());
}

void ProfileFiles::RecordAllProfilePaths(const Rows& rows) {
    for (int index = 0; index < ProfileCount; ++index)
        RecordProfilePath(index, rows[std::size_t(index)].path);
}

void ProfileFiles::ApplySelectedProfile(const ProfileRow& row, int index) {
    if (!checkedIndex(index))
        return;
    showInfo(row.info());
    copySection(row.image.macroSection(), MacroTable::image());
    copySection(row.image.combSection(), CombTable::image());
    KeyTable::instance().loadRecords(row.image.keySection(), layoutCodes_);
    refreshAllKeys();

    const QString target =
        !row.name.isEmpty() || !row.path.isEmpty()
            ? row.path
            : Paths::joinPath(profileDirectory(),
                              QStringLiteral("%1 %2").arg(profile_).arg(index + 1),
                              ProfileExtension);
    // When the key table cannot be stored, the file gets the keys the row brought.
    ProfileImage image;
    copySection(row.image.keySection(), image.keySection());
    image.setName(row.name);
    image.setProgramPath(row.programPath);
    image.setDocName(row.docName);
    image.setAutoSwitch(row.autoSwitch);
    copySection(CombTable::image(), image.combSection());
    copySection(MacroTable::image(), image.macroSection());
    writeKeySection(image.keySection());
    writeFile(target, image.toByteArray());
}
