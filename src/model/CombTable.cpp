/*
 * Keeps the combination list as a vector of records and converts it to and from a fixed byte
 * image. readImage decodes the first count slots. SaveToImage zeroes the image, encodes each
 * record into its slot and then writes the count. Every edit looks its record up through at(),
 * which gives null for an index outside the list, so a bad index changes nothing. Edits touch only
 * the list: the shared image changes only when SaveToImage is called.
 */
#include "model/CombTable.h"

#include "model/DefaultName.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <span>

// With 100 slots of 524 bytes the count starts at 52400 and its four bytes end at 52404, the
// image's last byte; a change to the record size or ImageSize that breaks this fails the build.
static_assert(CombTable::CountOffset + 4 == CombTable::ImageSize);

namespace {

// Slot i begins at i * RecordSize (slot 2 at 1048). The fixed extent hands read() exactly one
// record's bytes.
std::span<const std::uint8_t, tagCombKey::RecordSize> slot(
    std::span<const std::uint8_t, CombTable::ImageSize> image, int i) {
    return image.subspan(std::size_t(i) * tagCombKey::RecordSize).first<tagCombKey::RecordSize>();
}

std::span<std::uint8_t, tagCombKey::RecordSize> slot(CombTable::Image& image, int i) {
    return std::span(image)
        .subspan(std::size_t(i) * tagCombKey::RecordSize)
        .first<tagCombKey::RecordSize>();
}

}  // namespace

// Zero-initialised, so before anything loads it the count reads 0 and LoadFromImage gives an empty
// list.
CombTable::Image& CombTable::image() {
    static Image bytes{};
    return bytes;
}

CombTable& CombTable::instance() {
    static CombTable table;
    return table;
}

void CombTable::LoadFromImage(const Image& from) {
    records_ = readImage(from);
}

std::vector<tagCombKey> CombTable::readImage(std::span<const std::uint8_t, ImageSize> from) {
    // Clamped so that a damaged count never walks past the record area: 250 reads as 100, -3 as 0.
    const int count = std::clamp(le::readI32(from, CountOffset), 0, Slots);
    std::vector<tagCombKey> records;
    records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(tagCombKey::read(slot(from, i)));
    return records;
}

void CombTable::SaveToImage(Image& to) const {
    // Zeroed first so that the slots from the count on hold no bytes of an earlier, longer list.
    to.fill(0);
    const int count = std::min(size(), Slots);
    for (int i = 0; i < count; ++i)
        records_[std::size_t(i)].write(slot(to, i));
    le::writeI32(to, CountOffset, count);
}

int CombTable::AddCombination(const QString& name) {
    if (size() >= Slots)
        return -1;
    tagCombKey comb;
    comb.name = StoredName::fit(name);
    records_.push_back(std::move(comb));
    return size() - 1;
}

void CombTable::RemoveCombination(int index) {
    if (at(index))
        records_.erase(records_.begin() + index);
}

std::optional<tagCombKey> CombTable::RecordAt(int index) const {
    if (index < 0 || index >= size())
        return std::nullopt;
    return records_[std::size_t(index)];
}

QString CombTable::DefaultName(const QString& prefix, const QStringList& shownNames) {
    return defaultName(prefix, shownNames);
}

void CombTable::SetKeys(int index, std::span<const std::uint8_t> keys) {
    tagCombKey* comb = at(index);
    if (!comb)
        return;
    // Cleared before the copy so a shorter key set leaves no old codes behind: {29, 30} over four
    // keys leaves slots 2 and 3 at 0.
    comb->keys.fill(0);
    std::copy_n(keys.begin(), std::min<std::size_t>(keys.size(), tagCombKey::KeySlots),
                comb->keys.begin());
}

void CombTable::SetName(int index, const QString& name) {
    if (tagCombKey* comb = at(index))
        comb->name = StoredName::fit(name);
}

QString CombTable::DisplayText(int index, const KeyNamer& keyName) const {
    QString text;
    if (index < 0 || index >= size())
        return text;
    const tagCombKey& comb = records_[std::size_t(index)];
    for (int i = 0; i < tagCombKey::KeySlots; ++i) {
        const std::uint8_t key = comb.keys[std::size_t(i)];
        // A zero code is an empty slot and gets neither a name nor quotes.
        if (key == 0)
            continue;
        if (i > 0)
            text += QStringLiteral(" + ");
        text += QChar(0x201C) + keyName(key) + QChar(0x201D);
    }
    return text;
}

QStringList CombTable::names() const {
    QStringList list;
    list.reserve(size());
    for (const tagCombKey& comb : records_)
        list.append(comb.name);
    return list;
}

// Shared bounds check behind every edit; the pointer stays valid only until the list grows or
// shrinks.
tagCombKey* CombTable::at(int index) {
    return index >= 0 && index < size() ? &records_[std::size_t(index)] : nullptr;
}
