/*
 * Keeps the whole configuration as five registry values under one key, and moves it between that
 * key and the process-wide key table, macro image and combination image. load fills each piece
 * from its value and puts a default in place of any value that is missing or not binary, writing
 * that default back at once; with no key at all it creates one and stores every default. saveAll
 * turns the key table into its image, writes all five values, tells the companion around the write
 * as the notice asks, and then has ProfileFiles rewrite the current profile file.
 */
#include "store/SettingsStore.h"

#include "model/CombTable.h"
#include "model/MacroTable.h"
#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/Registry.h"
#include "store/Companion.h"
#include "store/ProfileFiles.h"

#include <array>

namespace {
// Reads a binary value into buffer; a shorter stored value replaces only its own bytes.
bool readBinary(const Registry& key, const QString& name, std::span<std::uint8_t> buffer) {
    // A value that is present but not of binary type counts as unread, so the caller falls back to
    // its default and writes that over it.
    const auto info = key.queryValue(name, buffer);
    return info && info->type == Registry::RegBinary;
}

void writeBinary(Registry& key, const QString& name, std::span<const std::uint8_t> data) {
    key.setValue(name, Registry::RegBinary, data);
}

std::array<std::uint8_t, 4> int32Bytes(std::int32_t value) {
    // Little-endian, so the default rate 8 is stored as the bytes 08 00 00 00.
    std::array<std::uint8_t, 4> bytes{};
    le::writeI32(bytes, 0, value);
    return bytes;
}

// An int32 value read over its current bytes, as a short stored value replaces only those.
bool readInt32(const Registry& key, const QString& name, std::int32_t& value) {
    // Seeding with the current bytes is what makes short values work: with value 8 and a stored
    // single byte 10 hex, the bytes become 10 00 00 00 and the result is 16.
    auto bytes = int32Bytes(value);
    if (!readBinary(key, name, bytes))
        return false;
    value = le::readI32(bytes, 0);
    return true;
}

void writeInt32(Registry& key, const QString& name, std::int32_t value) {
    writeBinary(key, name, int32Bytes(value));
}
}  // namespace

void SettingsStore::buildKeyDefaults() {
    KeyTable::instance().buildDefaults(layoutCodes_, KeySettingImage::instance());
    reportRate = DefaultReportRate;
}

void SettingsStore::load() {
    KeySettingImage& keyImage = KeySettingImage::instance();
    MacroTable::Image& macroImage = MacroTable::image();
    CombTable::Image& combImage = CombTable::image();

    // Stale temporaries are cleaned only when the key already opens; the first-run branch below
    // skips this.
    std::optional<Registry> key = Registry::openKey(KeyPath);
    if (key)
        AtomicFile::removeStaleTemporaries(key->directory());
    if (!key) {
        // First run: create the key and store every default. If even that fails the
        // defaults stay in memory and the tool runs on them.
        std::optional<Registry> created = Registry::createKey(KeyPath);
        buildKeyDefaults();
        macroImage.fill(0);
        combImage.fill(0);
        reportRate = DefaultReportRate;
        profileSelection = 0;
        if (created) {
            writeBinary(*created, KeySettingName, keyImage.bytes);
            writeBinary(*created, MacroSettingName, macroImage);
            writeBinary(*created, CombSettingName, combImage);
            writeInt32(*created, RateSettingName, reportRate);
            writeInt32(*created, ProSettingSelName, profileSelection);
            created->close();
        }
        return;
    }

    if (readBinary(*key, KeySettingName, keyImage.bytes)) {
        // The image just read becomes the key records, using the layout's codes; when it cannot be
        // read, the defaults are built into the same image and stored.
        KeyTable::instance().loadRecords(keyImage.bytes, layoutCodes_);
    } else {
        buildKeyDefaults();
        writeBinary(*key, KeySettingName, keyImage.bytes);
    }
    if (!readBinary(*key, MacroSettingName, macroImage)) {
        macroImage.fill(0);
        writeBinary(*key, MacroSettingName, macroImage);
    }
    if (!readBinary(*key, CombSettingName, combImage)) {
        combImage.fill(0);
        writeBinary(*key, CombSettingName, combImage);
    }
    if (!readInt32(*key, RateSettingName, reportRate)) {
        reportRate = DefaultReportRate;
        writeInt32(*key, RateSettingName, reportRate);
    }
    if (!readInt32(*key, ProSettingSelName, profileSelection)) {
        profileSelection = 0;
        writeInt32(*key, ProSettingSelName, profileSelection);
    } else if (!ProfileFiles::checkedIndex(profileSelection)) {
        // A damaged index must never reach a file name; the next save stores the 0.
        profileSelection = 0;
    }
    key->close();
}

void SettingsStore::saveAll(Notice notice) {
    WindowHandle companion = 0;
    // Only Ok and Apply look up and warn the companion before writing; Edit looks for it only
    // after the write.
    if (notice == NoticeOk || notice == NoticeApply) {
        companion = Companion::findWindow();
        // The companion must have stopped reading before any value changes.
        if (companion)
            Messages::sendMessage(companion, Companion::AboutToWrite, 0, 0);
    }

    // The key records go into the image before any value is written, so the stored KeySetting
    // matches the table in memory.
    KeySettingImage& keyImage = KeySettingImage::instance();
    // A table that cannot be stored leaves the image as it was; everything else is still
    // written.
    KeyTable::instance().toRecords(keyImage.bytes);

    std::optional<Registry> key = Registry::openKey(KeyPath);
    if (!key)
        key = Registry::createKey(KeyPath);
    if (key) {
        writeBinary(*key, KeySettingName, keyImage.bytes);
        writeBinary(*key, MacroSettingName, MacroTable::image());
        writeBinary(*key, CombSettingName, CombTable::image());
        writeInt32(*key, RateSettingName, reportRate);
        writeInt32(*key, ProSettingSelName, profileSelection);
        key->close();
    }

    // Ok and Apply notify the companion found before the write, Ok through sendMessage and Apply
    // through postMessage; Edit posts to whichever companion it finds now, with 1 as the last
    // argument.
    switch (notice) {
        case NoticeOk:
            if (companion)
                Messages::sendMessage(companion, Companion::SettingsWritten, 0, 0);
            break;
        case NoticeApply:
            if (companion)
                Messages::postMessage(companion, Companion::SettingsWritten, 0, 0);
            break;
        case NoticeEdit:
            if (WindowHandle found = Companion::findWindow())
                Messages::postMessage(found, Companion::SettingsWritten, 0, 1);
            break;
    }

    rewriteCurrentProfile();
}

void SettingsStore::writeReportRate() {
    // Only opens the key: when it is missing, the rate is not stored and no key is created.
    std::optional<Registry> key = Registry::openKey(KeyPath);
    if (!key)
        return;
    writeInt32(*key, RateSettingName, reportRate);
    key->close();
}

void SettingsStore::rewriteCurrentProfile() {
    // Without a ProfileFiles set through setProfiles, saves leave the profile files alone.
    if (profiles_)
        profiles_->SaveCurrentProfile(profileSelection);
}
