/*
 * Moves building data between objects and the records of a segment, and walks record keys by type.
 * A call derives a key, opens a scoped cSegmentRecord and passes the fields through in a fixed
 * order; the writers here that create a record themselves commit it after its last field. Building
 * info spans a main record and five property records found through PropertyKey, so handling it
 * means six records in turn. A custom texture takes two steps, its record and then its picture.
 * Field order is the format, so a reader and its writer must change together.
 */
#include "building/files/building_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "building/model/image_library.h"
#include "building/files/segment_record.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "resources/store/res_key_list.h"

namespace {

using Mode = cSegmentRecord::Mode;

// A text of one length byte and its characters; false (text untouched) when
// either cannot be read.
bool ReadShortText(cKXDBRecord* record, const uint8_t* length, cWQString& out)
{
    // A length byte holds at most 255, so this buffer takes the longest text without a further
    // check.
    char chars[255];
    // A zero length skips the read and gives an empty text, which counts as success.
    if (*length != 0 && !record->Read(chars, *length))
        return false;
    out.Assign(chars, *length);
    return true;
}

// The length modulo 256 and that many leading characters.
bool WriteShortText(cKXDBRecord* record, const cWQString& text)
{
    // The byte written must equal the number of characters after it, or the next field would be
    // read from the wrong place. A text of 300 characters stores length 44 (300 - 256) and its
    // first 44 characters.
    const uint8_t length = static_cast<uint8_t>(text.Length() & 0xFF);
    return record->WriteU8(length) && (length == 0 || record->Write(text.Data(), length));
}

// Falls back to language 1 when there is no locale manager; ReadInfoRecords uses the result when
// number B has no stored value.
uint32_t CurrentLanguage()
{
    cWQLocaleMgr* locale = KXGetLocaleManager();
    return locale != nullptr ? locale->GetLanguage() : 1;
}

// Carries the wanted type and the caller's own callback and context through the single context
// pointer that the key walk passes on.
struct cTypeFilter {
    uint32_t type;
    cBuildingFile::KeyCallback callback;
    void* context;
};

void PassMatchingType(const cKXResKey* key, void* context)
{
    const auto* filter = static_cast<const cTypeFilter*>(context);
    if (key->type == filter->type)
        filter->callback(key, filter->context);
}

// Runs parallel to kPropertyTypes: entry n - 1 of both arrays belongs to property record n, so the
// two must keep the same order and length.
constexpr uint32_t kFixedPropertyInstances[5] = {0xA44D71AA, 0xA44D71AB, 0x99EC9601, 0xB9F88BD2, 0x63FBE1CC};
constexpr uint32_t kPropertyTypes[5] = {kBuildingPropertyRecordType1, kBuildingPropertyRecordType2,
                                        kBuildingPropertyRecordType3, kBuildingPropertyRecordType4,
                                        kBuildingPropertyRecordType5};

}  // namespace

// Takes n from 1 to 5, which indexes both tables without a check. For n = 1 the building's own
// info key (instance 0x63FBE1CC) gives type 0x644D7178 with instance 0xA44D71AA, while an info key
// with instance 7 gives the same type with instance 7. The group carries over in both cases.
cKXResKey cBuildingFile::PropertyKey(const cKXResKey& infoKey, int n)
{
    const uint32_t instance =
        infoKey.instance == kBuildingInfoInstance ? kFixedPropertyInstances[n - 1] : infoKey.instance;
    return {kPropertyTypes[n - 1], infoKey.group, instance};
}

bool cBuildingFile::ReadPreview(const cKXResKey& key, cKXBuffer** out)
{
    return ReadImageRecord(key, out);
}

bool cBuildingFile::WritePreview(const cKXResKey& key, cKXBuffer* image)
{
    return WriteImageRecord(key, image);
}

bool cBuildingFile::ReadInfo(const cKXResKey& key, cBuildingInfo* info)
{
    return ReadInfoRecords(key, info, nullptr);
}

// Fills info just as ReadInfo does, even when the answer is false, so a caller that gets false may
// still hold partly read values.
bool cBuildingFile::ReadWholeInfo(const cKXResKey& key, cBuildingInfo* info)
{
    bool whole = false;
    return ReadInfoRecords(key, info, &whole) && whole;
}

// Visits the six records in turn, each in its own block so that one record object is gone before
// the next is made. The result is true as soon as one of them opened, even if its fields were cut
// short; completeness of the main record is reported through whole instead.
bool cBuildingFile::ReadInfoRecords(const cKXResKey& key, cBuildingInfo* info, bool* whole)
{
    if (info == nullptr)
        return false;
    bool opened = false;
    bool complete = false;
    {
        cSegmentRecord record(this, key, Mode::kRead);
        if (record) {
            opened = true;
            uint8_t plotSize = 0;
            uint8_t length = 0;
            cWQString text;
            if (record->ReadU8(&plotSize)) {
                // Each field goes into info as soon as it is read, so a record that ends after the
                // plot size still delivers that size.
                info->SetLotSize(plotSize);
                if (record->ReadU8(&length)) {
                    const bool first = ReadShortText(record.Record(), &length, text);
                    if (first)
                        info->SetString1(&text);
                    // Tried even if the first text failed; complete below still needs both.
                    const bool second = record->ReadU8(&length) && ReadShortText(record.Record(), &length, text);
                    if (second)
                        info->SetString2(&text);
                    complete = first && second;
                }
            }
        }
    }
    if (whole != nullptr)
        *whole = complete;
    {
        cSegmentRecord record(this, PropertyKey(key, 1), Mode::kRead);
        uint8_t length = 0;
        cWQString text;
        // A missing record empties text 3, while one that is present but has length 0 or is cut
        // short leaves the text info already had.
        if (!record) {
            info->SetString3(&text);
        } else {
            opened = true;
            if (record->ReadU8(&length) && length != 0 && ReadShortText(record.Record(), &length, text))
                info->SetString3(&text);
        }
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 2), Mode::kRead);
        uint32_t number = 0;
        // The flag is updated apart from the value: a record that opens but holds no number counts
        // as opened and still gives the default 0.
        opened = opened || static_cast<bool>(record);
        if (!record || !record->ReadU32(&number))
            number = 0;
        info->SetNumberA(number);
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 3), Mode::kRead);
        uint32_t number = 0;
        opened = opened || static_cast<bool>(record);
        // Without a stored number the building takes the language in use now, not 0.
        if (!record || !record->ReadU32(&number))
            number = CurrentLanguage();
        info->SetNumberB(number);
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 4), Mode::kRead);
        // These four values apply when the record is missing. If it is there but short, each flag
        // that cannot be read takes its entry of kDefaultSettings, and those read before the cut
        // are kept.
        uint8_t flags[4] = {1, 0, 0, 0};
        if (record) {
            opened = true;
            for (int i = 0; i < 4; ++i)
                if (!record->ReadU8(&flags[i]))
                    flags[i] = cBuildingInfo::kDefaultSettings[i];
        }
        info->SetFlags(flags[0], flags[1], flags[2], flags[3]);
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 5), Mode::kRead);
        cWQString code;
        uint32_t id = 0;
        if (record) {
            opened = true;
            record->ReadString(code);
            if (!record->ReadU32(&id))
                id = 0;
        }
        // Set even without a record, so an info object that is used again does not keep the code
        // and id of an earlier building.
        info->SetRegistrationCode(&code);
        info->SetBuildingID(&id);
    }
    return opened;
}

// Tries all six records whatever happens to the earlier ones, and reports true only if each was
// committed. A false result can therefore leave some of the records written.
bool cBuildingFile::WriteInfo(const cKXResKey& key, cBuildingInfo* info)
{
    if (info == nullptr)
        return false;
    bool all = true;
    {
        cSegmentRecord record(this, key, Mode::kCreate);
        // Commit stands last in the chain, so it is reached only after the open and each field
        // have succeeded.
        all = record && record->WriteU8(info->GetLotSize()) && WriteShortText(record.Record(), info->Text1()) &&
              WriteShortText(record.Record(), info->Text2()) && record.Commit();
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 1), Mode::kCreate);
        // The earlier result comes last on purpose: with all in front, && would stop after one
        // failure and the later records would not be written.
        all = record && WriteShortText(record.Record(), info->Text3()) && record.Commit() && all;
    }
    {
        cSegmentRecord record(this, PropertyKey(key, 2), Mode::kCreate);
        all = record && record->WriteU32(info->GetNumberA()) && record.Commit() && all;
    }
    {
        uint32_t number = 0;
        info->GetNumberB(&number);
        cSegmentRecord record(this, PropertyKey(key, 3), Mode::kCreate);
        all = record && record->WriteU32(number) && record.Commit() && all;
    }
    {
        uint8_t f[4];
        info->GetFlags(&f[0], &f[1], &f[2], &f[3]);
        cSegmentRecord record(this, PropertyKey(key, 4), Mode::kCreate);
        all = record && record->WriteU8Array(f, 4) && record.Commit() && all;
    }
    {
        uint32_t id = 0;
        info->GetBuildingID(&id);
        cSegmentRecord record(this, PropertyKey(key, 5), Mode::kCreate);
        all = record && record->WriteString(info->RegistrationCode()) && record->WriteU32(id) && record.Commit() &&
              all;
    }
    return all;
}

// The description and the sprite set it names share group and instance, so the set key differs
// from the record's own key in its type alone.
bool cBuildingFile::WriteDescription(uint32_t group, uint32_t instance, cBuildingInfo* model)
{
    if (model == nullptr)
        return false;
    uint32_t id = 0;
    model->GetBuildingID(&id);
    const cKXResKey setKey{kSpriteSetRecordType, group, instance};
    cSegmentRecord record(this, {kBuildingDescriptionRecordType, group, instance}, Mode::kCreate);
    // These texts go through WriteString, not the one-byte length form of the info record, so the
    // cut at 256 characters does not apply here.
    return record && record->WriteU8(model->GetLotSize()) && record->WriteKey(&setKey) &&
           record->WriteString(model->Text1()) && record->WriteString(model->Text2()) &&
           record->WriteString(model->Text3()) && record->WriteString(model->RegistrationCode()) &&
           record->WriteU32(id) && record.Commit();
}

bool cBuildingFile::ReadDescriptionSetKey(const cKXResKey& key, cKXResKey* out)
{
    cSegmentRecord record(this, key, Mode::kRead);
    // Read just to step over the byte in front of the set key. The key goes into a local first, so
    // *out is untouched on failure.
    uint8_t plotSize = 0;
    cKXResKey setKey;
    if (!record || out == nullptr || !record->ReadU8(&plotSize) || !record->ReadKey(&setKey))
        return false;
    *out = setKey;
    return true;
}

bool cBuildingFile::ForEachOfType(uint32_t type, KeyCallback callback, void* context)
{
    // The walk goes over a copy of the keys: the callback may read records.
    cKXResKeyList keys;
    GetRecordKeys(&keys);
    cTypeFilter filter{type, callback, context};
    // A null callback skips the walk, and the result is still true.
    if (callback != nullptr)
        keys.ForEach(PassMatchingType, &filter);
    return true;
}

bool cBuildingFile::ForEachModelRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kBuildingModelRecordType, callback, context);
}

bool cBuildingFile::ForEachPreviewRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kBuildingPreviewRecordType, callback, context);
}

bool cBuildingFile::ForEachCustomTextureRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kCustomTextureRecordType, callback, context);
}

bool cBuildingFile::ForEachInfoRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kBuildingInfoRecordType, callback, context);
}

bool cBuildingFile::ForEachCustomTextureImageRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kCustomTextureImageRecordType, callback, context);
}

bool cBuildingFile::ForEachDescriptionRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kBuildingDescriptionRecordType, callback, context);
}

bool cBuildingFile::ForEachPaletteEntryRecord(KeyCallback callback, void* context)
{
    return ForEachOfType(kCustomTextureDataRecordType, callback, context);
}

void cBuildingFile::SortRecordKeys()
{
    cKXResKeyList keys;
    GetRecordKeys(&keys);
    std::vector<cKXResKey> textures;
    const uint32_t count = keys.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        if (keys.GetKeyAt(i)->type == kCustomTextureRecordType)
            textures.push_back(*keys.GetKeyAt(i));
    // Each entry read here belongs to this loop and is deleted at once; a failed read has already
    // freed its entry and left the pointer null.
    for (const cKXResKey& key : textures) {
        cImageEntry* entry = nullptr;
        if (ReadCustomTexture(key, &entry, 0))
            delete entry;
    }
}

// ---- custom textures ------------------------------------------------------

namespace {

// Leaves out unchanged if the four numbers cannot be read; their order must match WriteRect: left,
// top, right, bottom.
bool ReadRect(cKXDBRecord* record, cKXRect& out)
{
    int32_t v[4];
    if (!record->ReadS32Array(v, 4))
        return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool WriteRect(cKXDBRecord* record, const cKXRect& r)
{
    const int32_t v[4] = {r.left, r.top, r.right, r.bottom};
    return record->WriteS32Array(v, 4);
}

}  // namespace

// "name |0123abcd" keeps "name": at least 10 characters, " |" after the
// first character, and hexadecimal digits after it.
void StripIdSuffix(cWQString& name)
{
    const std::string& text = name.Std();
    // Ten is the length of the ending itself, two characters of " |" and eight digits.
    if (text.size() < 10)
        return;
    // Starting at 1 keeps at least one character of the name. In "brick |0000002a" the bar is
    // found at 5, the digits start at 7 and "brick" remains.
    const size_t bar = text.find(" |", 1);
    if (bar == std::string::npos)
        return;
    unsigned long value = 0;
    // The number is parsed only to prove that digits follow; its value is not used.
    if (std::sscanf(text.c_str() + bar + 2, "%08lx", &value) != 1)
        return;
    // The shortened text is built as a separate string before the assignment, because text may
    // refer to the characters of name itself.
    name = cWQString(text.substr(0, bar));
}

bool cBuildingFile::ReadCustomTexture(const cKXResKey& key, cImageEntry** out, uint8_t)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    // With a library set, the entry is made for the library's display, otherwise for the display
    // of this file.
    cKXDisplayInterface* display = mLibrary != nullptr ? mLibrary->GetDisplay() : Display();
    cImageEntry* entry = new cImageEntry(display);
    cKXResKey pictureKey{kCustomTextureImageRecordType, key.group, key.instance};
    {
        // This block ends the texture record before the picture is read as a record of its own.
        cSegmentRecord record(this, key, Mode::kRead);
        uint8_t version = 0;
        uint32_t idWord = 0;
        uint32_t flags = 0;
        float sizes[4] = {0, 0, 0, 0};
        cWQString name;
        // Every field up to the picture's key must be there.
        const bool read = record && record->ReadU8(&version) && ReadRect(record.Record(), entry->mPictureRect) &&
                          ReadRect(record.Record(), entry->mSwatchRect) && record->ReadU32(&idWord) &&
                          record->ReadU32(&flags) && record->ReadFloatArray(sizes, 4) && record->ReadString(name) &&
                          record->ReadKey(&pictureKey);
        if (!read) {
            delete entry;
            return false;
        }
        // From version 10 on the word is the ID, and the kind follows the picture's key as a
        // number of its own, 0xFF if it is missing. In older records the word's top byte is the
        // kind and there is no ID: 0x07000000 gives kind 7 and ID 0.
        if (version >= kCustomTextureVersion) {
            entry->mID = idWord;
            uint32_t kind = 0xFF;
            if (!record->ReadU32(&kind))
                kind = 0xFF;
            entry->mKind = static_cast<uint8_t>(kind);
        } else {
            entry->mID = 0;
            entry->mKind = static_cast<uint8_t>(idWord >> 24);
        }
        // The same bits are masked out when writing, so they are dropped even if a record contains
        // them.
        entry->mFlags = flags & ~kImageFlagNotStored;
        entry->mHeight = sizes[0];
        entry->mWidth = sizes[1];
        entry->mInvHeight = sizes[2];
        entry->mInvWidth = sizes[3];
        StripIdSuffix(name);
        entry->mName = name;
    }
    cKXBuffer* picture = nullptr;
    // The picture is looked up under the key stored in the record, not one rebuilt from the
    // texture's key. Without a picture the entry is given up, since callers expect both.
    if (!ReadImageRecord(pictureKey, &picture)) {
        delete entry;
        return false;
    }
    if ((entry->mFlags & kImageFlagKeyed) != 0)
        picture->SetColorKey(kImageKeyColor);
    entry->SetTextureImage(picture);
    picture->Release();
    *out = entry;
    return true;
}

bool cBuildingFile::WriteCustomTexture(const cKXResKey& key, cImageEntry* entry)
{
    if (entry == nullptr)
        return false;
    // The picture shares group and instance with its texture record, and the record stores this
    // key so that the reader can find it.
    const cKXResKey pictureKey{kCustomTextureImageRecordType, key.group, key.instance};
    {
        const float sizes[4] = {entry->mHeight, entry->mWidth, entry->mInvHeight, entry->mInvWidth};
        cSegmentRecord record(this, key, Mode::kCreate);
        // The kind must stay behind the picture's key, where the reader looks for it from version
        // 10 on.
        const bool written = record && record->WriteU8(kCustomTextureVersion) &&
                             WriteRect(record.Record(), entry->mPictureRect) &&
                             WriteRect(record.Record(), entry->mSwatchRect) && record->WriteU32(entry->mID) &&
                             record->WriteU32(entry->mFlags & ~kImageFlagNotStored) &&
                             record->WriteFloatArray(sizes, 4) && record->WriteString(entry->mName) &&
                             record->WriteKey(&pictureKey) && record->WriteU32(entry->mKind) && record.Commit();
        if (!written)
            return false;
    }
    cKXBuffer* picture = entry->GetImage(nullptr, 0xFFFFFF);
    // An entry without a picture leaves just its record and counts as written.
    if (picture == nullptr)
        return true;
    const bool written = WriteImageRecord(pictureKey, picture);
    picture->Release();
    return written;
}

bool cBuildingFile::ReadPaletteEntry(const cKXResKey& key, cPaletteEntry** out)
{
    if (out == nullptr)
        return false;
    cPaletteEntry* entry = new cPaletteEntry;
    // The entry is handed out before anything is read, so the caller must release it after a false
    // result too; it then holds the fields read before the cut.
    entry->AddRef();
    *out = entry;
    cSegmentRecord record(this, key, Mode::kRead);
    uint8_t version = 0;
    return record && record->ReadU8(&version) && record->ReadString(entry->mName) &&
           record->ReadString(entry->mPictureNames[0]) && record->ReadString(entry->mPictureNames[1]) &&
           record->ReadString(entry->mPictureNames[2]) && record->ReadU32(&entry->mColumn) &&
           record->ReadU32(&entry->mRow) && record->ReadU32(&entry->mLayer);
}

bool cBuildingFile::WritePaletteEntry(const cKXResKey& key, cPaletteEntry* entry)
{
    if (entry == nullptr)
        return false;
    cSegmentRecord record(this, key, Mode::kCreate);
    // Stores the names of the three pictures but not their IDs, in the order ReadPaletteEntry
    // expects.
    return record && record->WriteU8(kCustomTextureVersion) && record->WriteString(entry->mName) &&
           record->WriteString(entry->mPictureNames[0]) && record->WriteString(entry->mPictureNames[1]) &&
           record->WriteString(entry->mPictureNames[2]) && record->WriteU32(entry->mColumn) &&
           record->WriteU32(entry->mRow) && record->WriteU32(entry->mLayer) && record.Commit();
}
