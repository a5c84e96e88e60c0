/*
 * Holds the process's one map from key code to assignment and converts it to and from a key image
 * of 92 records of 12 bytes: the key code at offset 0, the type as int32 at 4 and the value as
 * int32 at 8. loadRecords and buildDefaults rebuild the map. toRecords writes it back in the map's
 * ascending code order, so the stored order is by code whatever order the image was read in.
 */
#include "model/KeyTable.h"

#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"

#include <algorithm>

KeySettingImage& KeySettingImage::instance() {
    static KeySettingImage image;
    return image;
}

KeyTable& KeyTable::instance() {
    static KeyTable table;
    return table;
}

KeyAssignment& KeyTable::entry(std::uint8_t keyCode) {
    return entries_[keyCode];
}

void KeyTable::loadRecords(std::span<const std::uint8_t, KeySettingImage::Size> records,
                           const LayoutCodes& layoutCodes) {
    // A lookup table indexed by key code, so checking a record's code costs one index instead of a
    // search of the layout.
    std::array<bool, 256> inLayout{};
    for (std::uint8_t code : layoutCodes)
        inLayout[code] = true;

    entries_.clear();
    for (int r = 0; r < KeySettingImage::KeyCount; ++r) {
        const KeyAssignment assignment = readRecord(records, r);
        // try_emplace leaves an existing entry alone, so of two records with one code the earlier
        // wins.
        if (inLayout[assignment.keyCode])
            entries_.try_emplace(std::uint8_t(assignment.keyCode), assignment);
    }
    // Only layout codes that no record supplied get the default, since try_emplace skips codes
    // already loaded.
    for (std::uint8_t code : layoutCodes)
        entries_.try_emplace(code, KeyAssignment{code, AssignDefault, 0});
}

KeyAssignment KeyTable::readRecord(std::span<const std::uint8_t, KeySettingImage::Size> records,
                                   int r) {
    const std::size_t at = std::size_t(r) * KeyAssignment::RecordSize;
    KeyAssignment assignment;
    // Only the low byte of the code field is read; toRecords writes all four bytes.
    assignment.keyCode = records[at];
    assignment.type = le::readI32(records, at + 4);
    if (assignment.type >= AssignSystem && assignment.type <= AssignCombination)
        assignment.value = le::readI32(records, at + 8);
    else if (assignment.type == AssignSingleKey)
        assignment.value = records[at + 8];
    return assignment;
}

void KeyTable::buildDefaults(const LayoutCodes& layoutCodes, KeySettingImage& image) {
    entries_.clear();
    // The fill leaves each default record's value field at 0, so only the code and the type need
    // writing.
    image.bytes.fill(0);
    for (int i = 0; i < KeySettingImage::KeyCount; ++i) {
        const std::uint8_t code = layoutCodes[std::size_t(i)];
        const std::size_t at = std::size_t(i) * KeyAssignment::RecordSize;
        image.bytes[at] = code;
        le::writeI32(image.bytes, at + 4, AssignDefault);
        entries_.try_emplace(code, KeyAssignment{code, AssignDefault, 0});
    }
}

bool KeyTable::toRecords(std::span<std::uint8_t, KeySettingImage::Size> out) const {
    if (entries_.size() != std::size_t(KeySettingImage::KeyCount)) {
        MessageBox::show(QStringLiteral("error!"));
        return false;
    }
    std::size_t at = 0;
    for (const auto& [code, assignment] : entries_) {
        // Written as 32 bits, so the three bytes after the code are zeroed.
        le::writeU32(out, at, assignment.keyCode);
        le::writeI32(out, at + 4, assignment.type);
        le::writeI32(out, at + 8, assignment.value);
        at += KeyAssignment::RecordSize;
    }
    return true;
}
