// The model record of a building file: the block grid, the block pool and
// the texture list, versions 4 to 8 read, version 8 written.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/model/image_library.h"
#include "building/files/segment_record.h"
#include "foundation/files/byte_order.h"
#include "foundation/compression/compressor.h"

namespace {

using Mode = cSegmentRecord::Mode;

// Two words take 8 of these bytes, which leaves 24 for the faces.
constexpr uint32_t kBlockBytes = 32;
constexpr uint32_t kOldBlockBytes = 76;
// Filler for words that carry no data; ReadModel steps over them with Skip, so each must still be
// written to keep the fields in place.
constexpr uint32_t kSpare32 = 0xEAEAEAEA;
// From version 7 on a larger side is cut to this limit, whereas versions 4 to 6 skip the whole
// body if the side or height exceeds the old limits below.
constexpr uint32_t kV8GridLimit = 48;
constexpr uint32_t kOldGridLimit = 32;
constexpr uint32_t kOldHeightLimit = 512;

struct BuiltInTexture {
    uint32_t id;
    const char* name;
};

// Version 6 named textures by id; the first row with an id wins.
constexpr BuiltInTexture kVersion6Textures[] = {
#include "building/files/version6_textures.inc"
};

// Both ends count. For these kinds ReadModel looks up and links a palette entry under the
// texture's name.
bool IsPaletteKind(uint32_t kind) { return kind >= 8 && kind <= 16; }

cWQString LowerCase(const cWQString& text)
{
    std::string s = text.Std();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return cWQString(s);
}

cWQString Version6TextureName(uint32_t id)
{
    for (const BuiltInTexture& row : kVersion6Textures)
        if (row.id == id)
            return cWQString(row.name);
    cWQString name;
    // An id without a row gets a made-up name, 42 becoming "CustomV6TextureID42". The number is
    // printed as signed, so 0xFFFFFFFF ends in -1.
    name.Sprintf("CustomV6TextureID%d", static_cast<int32_t>(id));
    return name;
}

// The words are stored low byte first whatever the machine, and the faces are copied as plain
// bytes; RecordToBytes is the exact reverse.
BlockRecord RecordFromBytes(const uint8_t* p)
{
    BlockRecord r;
    r.word0 = KXLoadLE32(p);
    r.word1 = KXLoadLE32(p + 4);
    std::memcpy(r.faces, p + 8, sizeof r.faces);
    return r;
}

void RecordToBytes(const BlockRecord& r, uint8_t* p)
{
    KXStoreLE32(p, r.word0);
    KXStoreLE32(p + 4, r.word1);
    std::memcpy(p + 8, r.faces, sizeof r.faces);
}

// A 76-byte record of versions 4 and 5 over the record the model holds at
// that index (its faces stay).
BlockRecord ConvertOldRecord(const uint8_t* p, BlockRecord into)
{
    // Four old fields, at offsets 0, 4, 6 and 72, are packed into the first word, and offset 8
    // gives the second. The other bytes of the 76 are not carried over.
    into.word0 = PackBlockWord(KXLoadLE32(p), p[4], KXLoadLE16(p + 6), KXLoadLE16(p + 72));
    into.word1 = KXLoadLE32(p + 8);
    return into;
}

// Counts in 32-bit words, not bytes, so 5 passes over 20 bytes. False as soon as one word is
// missing.
bool Skip(cKXDBRecord* record, uint32_t count32)
{
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < count32; ++i)
        if (!record->ReadU32(&dropped))
            return false;
    return true;
}

// u32 S and a compressor block of S bytes that must unpack to `expected`.
bool ReadPacked(cKXDBRecord* record, uint32_t expected, std::vector<uint8_t>& out)
{
    uint32_t size = 0, left = 0;
    // The size is compared with what is left in the record before memory is taken for it, so a
    // damaged size cannot ask for a huge buffer.
    if (!record->ReadU32(&size) || !record->GetBytesLeft(&left) || size > left)
        return false;
    std::vector<uint8_t> block(size);
    if (size != 0 && !record->Read(block.data(), size))
        return false;
    out.assign(expected, 0);
    // With nothing expected the block is accepted without unpacking, but its bytes have been read,
    // so the next field is in place.
    if (expected == 0)
        return true;
    cWQCompressor compressor;
    // The size the block declares must match before unpacking starts, since out has room for
    // exactly the expected bytes.
    if (compressor.GetUncompressedSize(block.data(), size) != expected)
        return false;
    uint32_t unpacked = 0;
    return compressor.Decompress(block.data(), size, out.data(), expected, &unpacked) && unpacked == expected;
}

struct Header {
    uint8_t version = 0, rotation = 0, side = 0, plotClass = 0;
    uint16_t height = 0;
};

}  // namespace

// Works in a fixed order: the file's textures and palette entries enter the library, then come
// header, grid, block pool and texture list, and last the pictures are loaded. The list holds
// names or ids that are looked up in the library, so the file's own textures have to be there
// first.
bool cBuildingFile::ReadModel(const cKXResKey& key, cBlockModel** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (mLibrary == nullptr)
        return false;

    // The file's own textures join the library first.
    struct Keys {
        std::vector<cKXResKey> textures, palette;
    } keys;
    ForEachCustomTextureRecord([](const cKXResKey* k, void* c) { static_cast<Keys*>(c)->textures.push_back(*k); }, &keys);
    ForEachPaletteEntryRecord([](const cKXResKey* k, void* c) { static_cast<Keys*>(c)->palette.push_back(*k); }, &keys);
    for (const cKXResKey& k : keys.textures) {
        cImageEntry* entry = nullptr;
        // An image the library accepts is left to it; one it refuses still belongs to this loop
        // and is deleted.
        if (ReadCustomTexture(k, &entry, 0) && entry != nullptr && !mLibrary->AddImage(entry))
            delete entry;
    }
    for (const cKXResKey& k : keys.palette) {
        cPaletteEntry* entry = nullptr;
        if (ReadPaletteEntry(k, &entry)) {
            mLibrary->AddPaletteEntry(entry);
            mLibrary->LinkPaletteEntry(entry->mName);
        }
        // ReadPaletteEntry hands out a reference even on failure, so the release stands outside
        // the success branch.
        if (entry != nullptr)
            entry->Release();
    }

    cSegmentRecord record(this, key, Mode::kRead);
    if (!record)
        return false;
    cBlockModel* model = new cBlockModel(mLibrary->GetDisplay());
    model->AddRef();
    // Span pictures and their palette entries come from the same library.
    model->SetImageLibrary(mLibrary);
    cTextureTable* table = nullptr;
    model->GetTextureTable(&table);
    // Every failure from here on must go through this, as it drops both the table and the model;
    // *out is still null then.
    auto fail = [&] {
        table->Release();
        model->Release();
        return false;
    };

    Header h;
    bool readAll = false;
    if (!record->ReadU8(&h.version))
        return fail();
    const uint8_t v = h.version;
    if (v >= 4 && v <= 8) {
        uint8_t dropped = 0;
        if (!record->ReadU8(&h.rotation) || !record->ReadU8(&h.side))
            return fail();
        // The plot class has its own byte from version 6 on; versions 4 and 5 derive it from the
        // side further down.
        if (v >= 6 && !record->ReadU8(&h.plotClass))
            return fail();
        if (!record->ReadU8(&dropped) || !record->ReadU16(&h.height))
            return fail();
        // If this stays false, as for a version outside 4 to 8, the body is skipped and the method
        // still returns true with a model that got no grid or blocks from the record.
        readAll = v >= 7 || (h.side <= kOldGridLimit && h.height <= kOldHeightLimit);
    }
    if (readAll) {
        const uint32_t side = v >= 7 ? std::min<uint32_t>(h.side, kV8GridLimit) : h.side;
        // Version 7 stores the height one lower than the others: 27 in the record means 28 here.
        const uint32_t height = v == 7 ? h.height + 1u : h.height;
        // A side and height of 0 size nothing: the model is left without a
        // block pool, so a record of that grid holds no building, whatever
        // its count says, in every version.
        if (!model->Resize(side, height) || !model->IsAllocated())
            return fail();
        model->SetRotation(h.rotation);
        // For versions 4 and 5 a side of 24 gives class 3.
        model->SetPlotClass(v <= 5 ? static_cast<uint8_t>(side / 8) : h.plotClass);

        uint16_t spare16 = 0;
        uint32_t count = 0;
        if (!record->ReadU16(&spare16) || !record->ReadU32(&count) || !Skip(record.Record(), 5))
            return fail();
        // Checked before any buffer is sized by the count or a pool record is asked for by index.
        if (count > cBlockModel::kPoolSize)
            return fail();

        const size_t cells = size_t{side} * side;
        std::vector<uint32_t> heads(cells);
        if (v >= 6) {
            if (cells != 0 && !record->ReadU32Array(heads.data(), static_cast<uint32_t>(cells)))
                return fail();
        } else {
            // Column heads have 16 bits in versions 4 and 5; widening them lets LoadBlocks take
            // one form for all versions.
            std::vector<uint16_t> narrow(cells);
            if (cells != 0 && !record->ReadU16Array(narrow.data(), static_cast<uint32_t>(cells)))
                return fail();
            std::copy(narrow.begin(), narrow.end(), heads.begin());
        }

        std::vector<BlockRecord> blocks(count);
        std::vector<uint8_t> bytes;
        if (v <= 5) {
            const uint32_t size = count * kOldBlockBytes;
            // Version 4 holds the old records as plain bytes, version 5 the same records packed.
            // The plain size is checked against the bytes left before the buffer grows.
            if (v == 4) {
                uint32_t left = 0;
                if (!record->GetBytesLeft(&left) || size > left)
                    return fail();
                bytes.resize(size);
                if (size != 0 && !record->Read(bytes.data(), size))
                    return fail();
            } else if (!ReadPacked(record.Record(), size, bytes)) {
                return fail();
            }
            // The model's own record is the base of each conversion, so Resize must have come
            // first.
            for (uint32_t i = 0; i < count; ++i)
                blocks[i] = ConvertOldRecord(&bytes[size_t{i} * kOldBlockBytes], model->GetRecord(i));
        } else {
            if (!Skip(record.Record(), 1) || !ReadPacked(record.Record(), count * kBlockBytes, bytes))
                return fail();
            for (uint32_t i = 0; i < count; ++i)
                blocks[i] = RecordFromBytes(&bytes[size_t{i} * kBlockBytes]);
        }
        // The last argument tells the model that the blocks come from version 4 or 5.
        if (!model->LoadBlocks(heads, blocks, v <= 5))
            return fail();

        if (v == 6) {
            // As in the later versions a list cut short keeps the model;
            // the slots from the cut on stay empty.
            const bool listed = Skip(record.Record(), 2);
            uint32_t slot = 0;
            // Version 6 has no entry count: it always lists kTextureSlotCount pairs of id and
            // uses. Slot 0 is read like the others but never filled.
            for (; listed && slot < kTextureSlotCount; ++slot) {
                uint32_t id = 0, uses = 0;
                if (!record->ReadU32(&id) || !record->ReadU32(&uses))
                    break;
                cImageEntry* entry = nullptr;
                if (slot >= 1 && mLibrary->FindImageByName(LowerCase(Version6TextureName(id)), &entry)) {
                    table->SetSlot(slot, entry);
                    table->SetUseCount(slot, uses);
                }
            }
            // After a full list the range is empty; if the two words in front were missing, slot
            // is still 0 and all slots are marked.
            model->MarkTexturesLost(slot, kTextureSlotCount);
            Skip(record.Record(), 1);
        } else if (v >= 7) {
            // A list cut short keeps the model: from the cut on every name
            // stays "null", so the walk ends with the record's bytes. The
            // model knows which slots the cut took (all of them when the
            // count itself is missing).
            uint32_t entries = 0;
            if (!Skip(record.Record(), 1) || !record->ReadU32(&entries))
                entries = kTextureSlotCount;
            uint32_t slot = 0;
            // The count may exceed the table: entries beyond it are read and dropped so that the
            // fields after the list stay in place. A count far too large ends at the first name
            // that cannot be read.
            for (; slot < entries; ++slot) {
                cWQString name("null");
                uint32_t word = 0;
                if (!record->ReadString(name))
                    break;
                // The word is a use count in version 7 and the texture's ID in version 8, where it
                // is read but not used because the lookup goes by name.
                const bool whole = record->ReadU32(&word);
                StripIdSuffix(name);
                const cWQString lower = LowerCase(name);
                cImageEntry* entry = nullptr;
                if (slot != 0 && slot < kTextureSlotCount && lower.Std() != "null" &&
                    mLibrary->FindImageByName(lower, &entry)) {
                    table->SetSlot(slot, entry);
                    // A count cut off is not a count of none: the blocks
                    // give it below.
                    if (v == 7 && whole)
                        table->SetUseCount(slot, word);
                }
                // The name was still read, so this slot is not among the lost ones: a cut inside
                // the word of slot 5 marks slots from 6 on.
                if (!whole) {
                    ++slot;
                    break;
                }
            }
            model->MarkTexturesLost(slot, entries);
            Skip(record.Record(), 1);
            if (v == 7)
                model->FixOldBaseLayer();
        }
    }

    // Uses come from the blocks; then the pictures and props in use load.
    model->RecountTextureUses();
    for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot) {
        cImageEntry* entry = table->GetEntry(slot);
        if (entry == nullptr)
            continue;
        mLibrary->LoadImageByName(entry->mName);
        cPaletteEntry* prop = nullptr;
        if (IsPaletteKind(entry->mKind) && mLibrary->FindPaletteEntryByName(entry->mName, &prop)) {
            // Pictures of the palette entry that have no ID yet are loaded by their names.
            for (int i = 0; i < 3; ++i)
                if (prop->mPictureIDs[i] == 0)
                    mLibrary->LoadImageByName(prop->mPictureNames[i]);
            prop->Release();
        }
    }
    // Linking has a pass of its own, so it starts after the loads of all slots have been asked
    // for.
    for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot) {
        cImageEntry* entry = table->GetEntry(slot);
        if (entry != nullptr && IsPaletteKind(entry->mKind))
            mLibrary->LinkPaletteEntry(entry->mName);
    }
    table->Release();
    // Filling the model must not count as an edit, so its modified state and history are cleared
    // before it is handed out.
    model->ClearModified();
    model->ClearHistory();
    *out = model;
    return true;
}

// Writes and commits the model record first, collecting the IDs of custom textures on the way, and
// writes the texture and palette records after that. A failed model record returns false before
// any texture is written.
bool cBuildingFile::WriteModel(const cKXResKey& key, cBlockModel* model)
{
    if (model == nullptr)
        return false;
    std::vector<uint32_t> customIDs;
    {
        cSegmentRecord record(this, key, Mode::kCreate);
        if (!record)
            return false;
        cTextureTable* table = nullptr;
        model->GetTextureTable(&table);
        static constexpr uint32_t kHeightLimits[6] = {0, 28, 64, 108, 144, 144};
        const uint32_t side = model->GetGridSide();
        // Sides 1 to 5 have a height cap of their own: side 3 with height 200 is lowered to 108.
        // This changes the model itself and must come before the count and height are taken, so
        // that the record describes the lowered grid.
        if (side >= 1 && side <= 5)
            model->LimitHeight(std::min(model->GetHeightLimit(), kHeightLimits[side]));
        const uint32_t count = model->GetBlockCount();
        cKXDBRecord* r = record.Record();
        // The five words after the count are the ones ReadModel skips. The last is the size of the
        // column heads in bytes, 1024 for side 16.
        bool ok = r->WriteU8(8) && r->WriteU8(model->GetRotation()) && r->WriteU8(static_cast<uint8_t>(side)) &&
                  r->WriteU8(model->GetPlotClass()) && r->WriteU8(0xEA) &&
                  r->WriteU16(static_cast<uint16_t>(model->GetHeightLimit())) && r->WriteU16(0xEAEA) &&
                  r->WriteU32(count) && r->WriteU32(kSpare32) && r->WriteU32(4) && r->WriteU32(kBlockBytes) &&
                  r->WriteU32(kSpare32) && r->WriteU32(side * side * 4);
        // The heads run through y for each x, so the head of a column is number x * side + y in
        // the flat list ReadModel passes on.
        for (uint32_t x = 0; ok && x < side; ++x)
            for (uint32_t y = 0; ok && y < side; ++y)
                ok = r->WriteU32(model->GetColumnHead(x, y));
        ok = ok && r->WriteU32(kSpare32);

        std::vector<uint8_t> raw(size_t{count} * kBlockBytes);
        for (uint32_t i = 0; i < count; ++i)
            RecordToBytes(model->GetRecord(i), &raw[size_t{i} * kBlockBytes]);
        cWQCompressor compressor;
        // Sized for the worst case, as packed data can be larger than its source; packedSize then
        // tells how much of it to write.
        std::vector<uint8_t> packed(compressor.GetMaxCompressedSize(static_cast<uint32_t>(raw.size())));
        uint32_t packedSize = 0;
        // Without packed data the size and the bytes are left out.
        if (compressor.Compress(raw.data(), static_cast<uint32_t>(raw.size()), packed.data(), &packedSize) &&
            packedSize != 0)
            ok = ok && r->WriteU32(packedSize) && r->Write(packed.data(), packedSize);
        ok = ok && r->WriteU32(kSpare32);

        // The use counts must be fresh here, since they decide below which textures get records of
        // their own.
        model->RecountTextureUses();
        // The list ends with the last filled slot and has at least the entry of slot 0. With slots
        // 1 and 7 filled it has 8 entries.
        uint32_t entries = 1;
        for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot)
            if (table->GetEntry(slot) != nullptr)
                entries = slot + 1;
        ok = ok && r->WriteU32(entries);
        for (uint32_t slot = 0; ok && slot < entries; ++slot) {
            const cImageEntry* entry = table->GetEntry(slot);
            // Empty slots inside the list are written with an empty name and ID 0, because a
            // slot's number is its place in the list.
            ok = r->WriteString(entry != nullptr ? entry->mName : cWQString("")) &&
                 r->WriteU32(entry != nullptr ? entry->mID : 0);
            if (entry != nullptr && (entry->mKind == 6 || entry->mKind == 7 || entry->mKind == 16) &&
                table->GetUseCount(slot) != 0)
                customIDs.push_back(entry->mID);
        }
        ok = ok && r->WriteU32(kSpare32) && record.Commit();
        if (ok && mLibrary != nullptr) {
            for (uint32_t slot = 0; slot < kTextureSlotCount; ++slot) {
                const cImageEntry* entry = table->GetEntry(slot);
                cPaletteEntry* prop = nullptr;
                if (entry != nullptr && entry->mKind == 16 && mLibrary->FindPaletteEntryByID(entry->mID, &prop)) {
                    // The pictures of a kind 16 palette entry may have no slot of their own, so
                    // their IDs are added for the texture records below.
                    customIDs.insert(customIDs.end(), prop->mPictureIDs, prop->mPictureIDs + 3);
                    prop->Release();
                }
            }
        }
        table->Release();
        if (!ok)
            return false;
    }
    // The model counts as saved once its record is committed, whatever becomes of the texture
    // records that follow.
    model->ClearModified();
    model->ClearHistory();

    std::sort(customIDs.begin(), customIDs.end());
    // unique removes only neighbours, hence the sort before it. The IDs 9, 4, 9 become 4, 9, so a
    // texture used twice is written once.
    customIDs.erase(std::unique(customIDs.begin(), customIDs.end()), customIDs.end());
    bool result = true;
    if (mLibrary == nullptr)
        return result;
    for (size_t k = 0; k < customIDs.size(); ++k) {
        cImageEntry* entry = nullptr;
        if (!mLibrary->FindImageByID(customIDs[k], &entry))
            continue;
        // The instance is the place in the sorted list, not the texture's ID. An ID the library
        // lacks leaves a gap: if the second of three is missing, instances 0 and 2 are written.
        const uint32_t instance = static_cast<uint32_t>(k);
        WriteCustomTexture({kCustomTextureRecordType, kBuildingRecordGroup, instance}, entry);
        cPaletteEntry* prop = nullptr;
        if (IsPaletteKind(entry->mKind) && mLibrary->FindPaletteEntryByID(entry->mID, &prop)) {
            // The palette entry gets the same instance as its texture record and differs from it
            // in type.
            result = WritePaletteEntry({kCustomTextureDataRecordType, kBuildingRecordGroup, instance}, prop);
            prop->Release();
        }
    }
    return result;
}
