/*
 * Keeps the macro list as a vector of records and converts it to and from a fixed byte image, in
 * the same way as the combination list. readImage decodes the first count slots. SaveToImage
 * zeroes the image, encodes each record into its slot and then writes the count. Every edit finds
 * its record through at(), which gives null for an index outside the list, so a bad index changes
 * nothing. Edits change the list only, and the shared image follows them only when SaveToImage is
 * called.
 */
#include "model/MacroTable.h"

#include "model/DefaultName.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <span>

// 100 slots of 1304 bytes put the count at 130400, and its four bytes end at 130404, the image's
// last byte; a change to either size that breaks this fails the build.
static_assert(MacroTable::CountOffset + 4 == MacroTable::ImageSize);

namespace {

// Slot i begins at i * RecordSize (slot 1 at 1304). The fixed extent hands read() exactly one
// record's bytes.
std::span<const std::uint8_t, tagMacroInfo::RecordSize> slot(
    std::span<const std::uint8_t, MacroTable::ImageSize> image, int i) {
    return image.subspan(std::size_t(i) * tagMacroInfo::RecordSize)
        .first<tagMacroInfo::RecordSize>();
}

std::span<std::uint8_t, tagMacroInfo::RecordSize> slot(MacroTable::Image& image, int i) {
    return std::span(image)
        .subspan(std::size_t(i) * tagMacroInfo::RecordSize)
        .first<tagMacroInfo::RecordSize>();
}

}  // namespace

// Zero-initialised, so before anything loads it the count reads 0 and LoadFromImage gives an empty
// list.
MacroTable::Image& MacroTable::image() {
    static Image bytes{};
    return bytes;
}

MacroTable& MacroTable::instance() {
    static MacroTable table;
    return table;
}

void MacroTable::LoadFromImage(const Image& from) {
    records_ = readImage(from);
}

std::vector<tagMacroInfo> MacroTable::readImage(std::span<const std::uint8_t, ImageSize> from) {
    // Clamped so that a damaged count cannot reach past the record area: 500 reads as 100, -1 as
    // 0.
    const int count = std::clamp(le::readI32(from, CountOffset), 0, Slots);
    std::vector<tagMacroInfo> records;
    records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(tagMacroInfo::read(slot(from, i)));
    return records;
}

void MacroTable::SaveToImage(Image& to) const {
    // Zeroed first so that the slots after the count carry nothing from an earlier, longer list.
    to.fill(0);
    const int count = std::min(size(), Slots);
    for (int i = 0; i < count; ++i)
        records_[std::size_t(i)].write(slot(to, i));
    le::writeI32(to, CountOffset, count);
}

int MacroTable::AddMacro(const QString& name) {
    if (size() >= Slots)
        return -1;
    tagMacroInfo macro;
    // Set explicitly so that a new macro plays once.
    macro.loopCount = 1;
    macro.name = StoredName::fit(name);
    records_.push_back(std::move(macro));
    return size() - 1;
}

void MacroTable::RemoveMacro(int index) {
    if (at(index))
        records_.erase(records_.begin() + index);
}

std::optional<tagMacroInfo> MacroTable::RecordAt(int index) const {
    if (index < 0 || index >= size())
        return std::nullopt;
    return records_[std::size_t(index)];
}

QString MacroTable::DefaultName(const QString& prefix) const {
    // The candidates are checked against this list's own names, so a new name never repeats one
    // already in the table.
    return defaultName(prefix, names());
}

void MacroTable::ClearEvents(int index) {
    if (tagMacroInfo* macro = at(index)) {
        macro->eventCount = 0;
        // Each slot is reset to a value-initialised event, so code, release flag and pause all
        // read 0 in a later save.
        macro->events.fill({});
    }
}

void MacroTable::AppendEvent(int index, std::uint8_t keyCode, bool released) {
    tagMacroInfo* macro = at(index);
    if (!macro || macro->eventCount >= tagMacroInfo::MaxEvents)
        return;
    // The release flag is stored as one byte, 1 for up and 0 for down; the pause starts at 0 until
    // SetDelay sets it.
    macro->events[macro->eventCount] = {keyCode, std::uint8_t(released ? 1 : 0), 0};
    ++macro->eventCount;
}

void MacroTable::SetDelay(int index, int eventIndex, std::int32_t delayMs) {
    tagMacroInfo* macro = at(index);
    // The bound is the recorded count, not the slot capacity, so a pause cannot land in an empty
    // slot past the last event.
    if (macro && eventIndex >= 0 && eventIndex < macro->eventCount)
        macro->events[std::size_t(eventIndex)].delayMs = delayMs;
}

void MacroTable::SetName(int index, const QString& name) {
    if (tagMacroInfo* macro = at(index))
        macro->name = StoredName::fit(name);
}

void MacroTable::SetAutoDelay(int index, std::int32_t autoDelay) {
    if (tagMacroInfo* macro = at(index))
        macro->autoDelay = autoDelay;
}

void MacroTable::SetLoopEnabled(int index, std::int32_t loopEnabled) {
    if (tagMacroInfo* macro = at(index))
        macro->loopEnabled = loopEnabled;
}

void MacroTable::SetLoopCount(int index, std::int32_t loopCount) {
    if (tagMacroInfo* macro = at(index))
        macro->loopCount = loopCount;
}

QStringList MacroTable::names() const {
    QStringList list;
    list.reserve(size());
    for (const tagMacroInfo& macro : records_)
        list.append(macro.name);
    return list;
}

// Shared bounds check behind every edit; the pointer stays valid only until the list grows or
// shrinks.
tagMacroInfo* MacroTable::at(int index) {
    return index >= 0 && index < size() ? &records_[std::size_t(index)] : nullptr;
}
