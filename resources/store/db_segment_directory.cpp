/*
 * Keeps each record as a file of its own in one folder, named by the instance in hexadecimal and
 * an extension that stands for the type. Init collects the type and extension pairs from the
 * registered URLs, lists the folder and fills mRecords, which maps each key to its open stream or
 * to null. OpenRecordFile attaches a stream to its key and EndRecord commits or aborts it and
 * detaches it again. File names are looked up in mListing, so a new file is found only after
 * another scan. A rewrite works beside a backup copy that Abort puts back.
 */
#include "resources/store/db_segment_directory.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "foundation/files/url_registry.h"
#include "resources/store/db_segment_indexed_file.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The instance as a file name's first eight characters.
std::string InstanceText(uint32_t instance)
{
    char text[16];
    std::snprintf(text, sizeof text, "%8.8x", instance);
    return text;
}

// At most the first eight characters, read as hexadecimal up to the first
// character that is no digit.
uint32_t InstanceOf(std::string_view base)
{
    uint32_t value = 0;
    // Eight digits of four bits fill the 32-bit value exactly, so it cannot overflow. "0000001F"
    // gives 0x1F, "1f-old" also gives 0x1F, and a name that starts with no digit gives 0.
    for (size_t i = 0; i < base.size() && i < 8; ++i) {
        const char c = Lower(base[i]);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

void OnURL(const cWQString&, const cWQString& path, uintptr_t context)
{
    reinterpret_cast<cKXDBSegmentDirectory*>(context)->AddTypesFromURLPath(path);
}

}  // namespace

// ---- Type table ----

bool cKXDBTypeExtensionMap::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != KXIID{1} && iid != kKXIIDDBTypeExtensionMap))
        return false;
    *out = static_cast<cKXDBTypeExtensionMap*>(this);
    AddRef();
    return true;
}

// An embedded table is part of another object, so its count only falls to 0 and nothing is
// deleted. A table made on its own is deleted when its last reference goes.
uint32_t cKXDBTypeExtensionMap::Release()
{
    if (mEmbedded) {
        if (mRefCount > 0)
            --mRefCount;
        return mRefCount;
    }
    if (mRefCount <= 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return --mRefCount;
}

bool cKXDBTypeExtensionMap::Add(uint32_t type, const cWQStringInterface& extension)
{
    mPairs.emplace(type, cWQString(extension));
    return true;
}

bool cKXDBTypeExtensionMap::FindTypeByExtension(const cWQStringInterface& extension, uint32_t* outType)
{
    const std::string_view wanted = extension.View();
    for (const auto& [type, registered] : mPairs) {
        const std::string_view text = registered.View();
        // The wanted text only has to begin the registered one, ignoring case: "da" finds a pair
        // registered as "dat", while "data" does not. Empty text matches the first pair of all, so
        // callers with a possibly empty extension must check it beforehand.
        if (text.size() >= wanted.size() && SameText(text.substr(0, wanted.size()), wanted)) {
            if (outType != nullptr)
                *outType = type;
            return true;
        }
    }
    return false;
}

bool cKXDBTypeExtensionMap::FindExtensionByType(const cKXResKey* key, cWQStringInterface& out)
{
    if (key == nullptr)
        return false;
    // The first pair of the type: find may answer any of them.
    const auto it = mPairs.lower_bound(key->type);
    if (it == mPairs.end() || it->first != key->type)
        return false;
    out.AssignString(it->second);
    return true;
}

// Takes the pairs only; the reference count and the embedded mark belong to each table itself.
void cKXDBTypeExtensionMap::CopyFrom(const cKXDBTypeExtensionMap& other)
{
    if (&other == this)
        return;
    mPairs = other.mPairs;
}

// ---- Record stream ----

cKXDBRecordStreamDirectory::~cKXDBRecordStreamDirectory()
{
    AbortIfOpen();
}

// Ends a stream that was neither committed nor aborted as an abort, so a half-done rewrite gives
// the old file back. The destructor and the segment's Shutdown both rely on it; on a stream
// already ended, with its files closed, it does nothing.
void cKXDBRecordStreamDirectory::AbortIfOpen()
{
    if (mOpen || mFile.IsOpen() || mBackup.IsOpen())
        Abort();
}

bool cKXDBRecordStreamDirectory::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDDBRecordCommit) {
        *out = static_cast<cKXDBRecordCommit*>(this);
        AddRef();
        return true;
    }
    return cKXDBRecord::QueryInterface(iid, out);
}

bool cKXDBRecordStreamDirectory::GetSize(uint32_t* out)
{
    if (!mOpen || out == nullptr)
        return false;
    *out = mFile.GetSize();
    return true;
}

bool cKXDBRecordStreamDirectory::Read(void* buffer, uint32_t size) { return Reading() && mFile.Read(buffer, size); }

bool cKXDBRecordStreamDirectory::Write(const void* buffer, uint32_t size)
{
    return Writing() && mFile.Write(buffer, size);
}

// The count goes in as the size wanted and comes back as the size moved. A failure and a stream
// not open for reading both answer 0.
uint32_t cKXDBRecordStreamDirectory::ReadSome(void* buffer, uint32_t size)
{
    uint32_t count = size;
    return Reading() && mFile.ReadSome(buffer, &count) ? count : 0;
}

uint32_t cKXDBRecordStreamDirectory::WriteSome(const void* buffer, uint32_t size)
{
    uint32_t count = size;
    return Writing() && mFile.WriteSome(buffer, &count) ? count : 0;
}

bool cKXDBRecordStreamDirectory::GetPosition(uint32_t* out)
{
    if (out == nullptr)
        return false;
    *out = 0;
    if (!mOpen)
        return false;
    const int32_t position = mFile.Tell();
    if (position < 0)
        return false;
    *out = static_cast<uint32_t>(position);
    return true;
}

bool cKXDBRecordStreamDirectory::Seek(uint32_t position, uint32_t origin)
{
    if (!mOpen || position > mFile.GetSize())
        return false;
    return mFile.Seek(static_cast<int32_t>(position), origin) != -1;
}

bool cKXDBRecordStreamDirectory::Flush() { return Writing() && mFile.Flush(); }

// The string comes with one reference, which the caller has to release. The path getters all end
// here, so the mOpen check makes them fail on a closed stream.
bool cKXDBRecordStreamDirectory::NewString(cWQStringInterface** out, const cWQString& text)
{
    if (out == nullptr || !mOpen)
        return false;
    auto* string = new (std::nothrow) cWQString(text);
    if (string == nullptr)
        return false;
    string->AddRef();
    *out = string;
    return true;
}

bool cKXDBRecordStreamDirectory::GetPath(cWQStringInterface** out)
{
    cWQString path;
    mFile.GetPath(path);
    return NewString(out, path);
}

bool cKXDBRecordStreamDirectory::GetFileName(cWQStringInterface** out)
{
    cWQString path, name;
    mFile.GetPath(path);
    WQGetPathFileName(path, name, true);
    return NewString(out, name);
}

bool cKXDBRecordStreamDirectory::GetExtension(cWQStringInterface** out)
{
    cWQString path, extension;
    mFile.GetPath(path);
    WQGetPathExtension(path, extension);
    return NewString(out, extension);
}

bool cKXDBRecordStreamDirectory::Open(const cKXResKey* key, const cWQStringInterface& path, uint32_t mode)
{
    mMode = mode;
    if (mOpen || key == nullptr)
        return false;
    mFile.SetPath(path);
    if (mode == kKXDirRecordRewrite) {
        cWQString backup;
        if (!WQMakeTempFileName(backup))
            return false;
        mBackup.SetPath(backup);
        // The copy has to be complete before the file is opened below, because that open truncates
        // it and the old bytes would be gone.
        if (!mBackup.CopyFrom(mFile, true)) {
            // Nothing was backed up: the record's file stays untouched.
            WQDeleteFile(backup);
            // Without the rewrite mode a later Abort only closes the file and does not try to copy
            // back a backup that was never made.
            mMode = 0;
            return false;
        }
    }
    bool opened = false;
    switch (mode) {
    case kKXDirRecordRead:
        opened = mFile.Open(kWQFileRead, kWQFileOpenExisting, 0);
        break;
    case kKXDirRecordRewrite:
        opened = mFile.Open(kWQFileWrite, kWQFileTruncateExisting, 0);
        break;
    case kKXDirRecordCreate:
        opened = mFile.Open(kWQFileWrite, kWQFileCreateNew, 0);
        break;
    }
    if (!opened) {
        // In rewrite mode the backup already exists here, so Abort restores the file from it and
        // removes it. An unknown mode ends here too, as no case opened the file.
        Abort();
        return false;
    }
    SetKey(key);
    mOpen = true;
    return true;
}

// Succeeds once per Open, since mOpen is cleared first. In rewrite mode the new bytes are already
// in the record's file, so committing means closing it and deleting the backup, and the answer is
// that of the deletion.
bool cKXDBRecordStreamDirectory::Commit()
{
    if (!mOpen)
        return false;
    mOpen = false;
    mFile.Close();
    if (mMode == kKXDirRecordRewrite) {
        cWQString backup;
        mBackup.GetPath(backup);
        return WQDeleteFile(backup);
    }
    return true;
}

bool cKXDBRecordStreamDirectory::Abort()
{
    mOpen = false;
    // Closed first, because the restore below writes over this same file. Modes other than rewrite
    // have no backup and are finished after this.
    mFile.Close();
    if (mMode != kKXDirRecordRewrite)
        return true;
    // A second Abort must not copy again, as the backup is gone after a successful restore.
    mMode = 0;
    cWQString backup;
    mBackup.GetPath(backup);
    // If the copy back fails the backup is kept, since it then holds the only full copy of the old
    // bytes.
    if (!mFile.CopyFrom(mBackup, true))
        return false;
    // The backup has done its work; it is not left behind in the folder.
    WQDeleteFile(backup);
    return true;
}

bool cKXDBRecordStreamDirectory::Seek(uint32_t count)
{
    return Reading() && mFile.SeekRelative(static_cast<int32_t>(count)) != -1;
}

bool cKXDBRecordStreamDirectory::GetBytesLeft(uint32_t* out)
{
    if (!Reading() || out == nullptr)
        return false;
    // A failed Tell and a position at or past the end both give 0 instead of a wrapped difference.
    // With a size of 100 and a position of 40 the answer is 60.
    const int32_t position = mFile.Tell();
    const uint32_t size = mFile.GetSize();
    *out = position >= 0 && uint32_t(position) < size ? size - uint32_t(position) : 0;
    return true;
}

// ---- Segment ----

cKXDBSegmentDirectory::~cKXDBSegmentDirectory() { Shutdown(); }

bool cKXDBSegmentDirectory::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDDBDirectorySegment) {
        *out = static_cast<cKXDBDirectorySegment*>(this);
        AddRef();
        return true;
    }
    return cKXDBSegment::QueryInterface(iid, out);
}

// Reads a list such as "1:abc,2:def": a decimal or other number that WQTextToUInt accepts, a
// colon, the extension, and commas between the pairs. An empty element or an empty extension stops
// the loop.
void cKXDBSegmentDirectory::AddTypesFromURLPath(const cWQString& path)
{
    // The element is taken by value because Split cuts the type off its front; what remains is the
    // extension, which is handed back for the loop's check.
    auto addPair = [this](cWQString element) {
        const cWQString typeText = element.Split(":");
        mTypes.Add(WQTextToUInt(typeText.CStr()), element);
        return element;
    };
    cWQString rest = path;
    for (;;) {
        const cWQString element = rest.Split(",");
        if (element.Length() == 0)
            break;
        const cWQString extension = addPair(element);
        if (extension.Length() == 0 || rest.Length() == 0)
            break;
    }
    // Text still left when the loop stops counts as one more pair, so a last pair with no comma
    // behind it is not lost.
    if (rest.Length() != 0)
        addPair(rest);
}

bool cKXDBSegmentDirectory::Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal)
{
    mSegmentID = segmentId;
    mBound = true;
    if (locationIsFinal)
        mPath = cWQString(location);
    else
        KXExpandSegmentPath(location, false, mPath);
    {
        cKXURLRegistryPtr registry;
        if (registry)
            registry->EnumURLs(kKXDirectorySegmentScheme, OnURL, reinterpret_cast<uintptr_t>(this));
    }
    // The calls to OnURL must have filled the table by now. Without a type no file name could
    // become a key, so the folder is not even listed.
    if (mTypes.GetCount() == 0)
        return false;
    mListing = std::make_unique<cWQDirectory>(mPath);
    return ScanFolder();
}

bool cKXDBSegmentDirectory::ScanFolder()
{
    if (mListing == nullptr)
        return false;
    mListing->Scan();
    for (uint32_t i = 0; i < mListing->GetCount(); ++i) {
        const cWQDirEntry* entry = mListing->GetEntry(i);
        cWQString extension, base;
        if (entry == nullptr || entry->GetExtension(extension) == 0 || entry->GetBaseName(base) == 0)
            continue;
        cKXResKey key;
        // The emplace leaves a known key as it is, so scanning again does not detach an open
        // stream, and two files that give the same key share one entry.
        if (KeyFromFileName(base, extension, &key))
            mRecords.emplace(key, nullptr);
    }
    return true;
}

bool cKXDBSegmentDirectory::Shutdown()
{
    // A stream still attached is aborted, as its end would abort it; its
    // holder's reference keeps it until the holder releases it.
    for (auto& [key, stream] : mRecords)
        if (stream != nullptr)
            stream->AbortIfOpen();
    // The map holds plain pointers without references, so clearing it frees no stream. The loop
    // above has to run first, as the segment has no other way to reach them.
    mRecords.clear();
    mPath = cWQString();
    mBound = false;
    mTypes.Clear();
    mListing.reset();
    return true;
}

bool cKXDBSegmentDirectory::GetRecordKeys(cKXResKeyList* sink)
{
    if (!mBound || sink == nullptr)
        return false;
    for (const auto& [key, stream] : mRecords)
        sink->AddKey(&key);
    return true;
}

// The group is always this segment's id. In segment 7, the base name "0000001f" with an extension
// of type 5 gives type 5, group 7 and instance 0x1F. The segment id and the type table must
// therefore be set before the folder is scanned.
bool cKXDBSegmentDirectory::KeyFromFileName(const cWQStringInterface& baseName, const cWQStringInterface& extension,
                                            cKXResKey* out)
{
    uint32_t type = 0;
    if (out == nullptr || !mTypes.FindTypeByExtension(extension, &type))
        return false;
    *out = {type, mSegmentID, InstanceOf(baseName.View())};
    return true;
}

// Works the other way round from KeyFromFileName: it searches the last listing for a file whose
// first eight characters are the instance's digits and whose extension fits the type. Characters
// after the eighth do not matter, so "0000001f_door.dat" can serve instance 0x1F.
bool cKXDBSegmentDirectory::FindRecordFileName(const cKXResKey* key, cWQStringInterface& out)
{
    cWQString first;
    if (key == nullptr || key->group != mSegmentID || mListing == nullptr || !mTypes.FindExtensionByType(key, first))
        return false;
    const std::string digits = InstanceText(key->instance);
    for (uint32_t i = 0; i < mListing->GetCount(); ++i) {
        const cWQDirEntry* entry = mListing->GetEntry(i);
        if (entry == nullptr)
            continue;
        const std::string_view name = entry->mName.View();
        if (name.size() < 8 || !SameText(name.substr(0, 8), digits))
            continue;
        cWQString extension;
        entry->GetExtension(extension);
        uint32_t type = 0;
        // The length is checked because empty text would match the first registered pair. When two
        // types share an extension the table may answer the other type, so the text is also
        // compared with the first extension of the key's own type.
        const bool typed = extension.Length() != 0 && mTypes.FindTypeByExtension(extension, &type) && type == key->type;
        if (typed || SameText(extension.View(), first.View())) {
            out.AssignString(entry->mName);
            return true;
        }
    }
    return false;
}

bool cKXDBSegmentDirectory::GetRecordFilePath(const cKXResKey* key, cWQStringInterface& out)
{
    cWQString name;
    if (!FindRecordFileName(key, name))
        return false;
    // The two parts are joined without a separator, so mPath has to end in one.
    out.AssignString(cWQString(mPath.Std() + name.Std()));
    return true;
}

// The one way to a stream in all three modes. Only the create mode builds the file name from the
// key; the others take the name found in the listing, which may carry more text after the digits.
bool cKXDBSegmentDirectory::OpenRecordFile(const cKXResKey* key, cKXInterface** out, uint32_t mode)
{
    if (!mBound || key == nullptr || out == nullptr || key->group != mSegmentID)
        return false;
    const auto it = mRecords.find(*key);
    // A known key is refused while a stream is attached to it, so a record has one user at a time.
    // An unknown key is refused in all modes but create.
    if (it != mRecords.end() ? it->second != nullptr : mode != kKXDirRecordCreate)
        return false;
    cWQString name;
    if (mode == kKXDirRecordCreate) {
        cWQString extension;
        if (!mTypes.FindExtensionByType(key, extension))
            return false;
        name = cWQString(InstanceText(key->instance) + "." + extension.Std());
    } else {
        FindRecordFileName(key, name);
    }
    auto* stream = new (std::nothrow) cKXDBRecordStreamDirectory;
    if (stream == nullptr)
        return false;
    if (!stream->Open(key, cWQString(mPath.Std() + name.Std()), mode)) {
        delete stream;
        return false;
    }
    // This reference is the caller's, and EndRecord gives it up.
    stream->AddRef();
    *out = stream->AsRecordBase();
    // Stored without a reference, so the record has to end through CloseRecord or AbortRecord; a
    // plain last Release would leave this pointer behind.
    mRecords[*key] = stream;
    // The new file is not in the old listing, and FindRecordFileName could not find it for the
    // next open.
    if (mode == kKXDirRecordCreate && mListing != nullptr)
        mListing->Scan();
    return true;
}

bool cKXDBSegmentDirectory::DoOpenRecord(const cKXResKey* key, cKXInterface** out)
{
    return OpenRecordFile(key, out, kKXDirRecordRead);
}

bool cKXDBSegmentDirectory::DoCreateRecord(const cKXResKey* key, cKXInterface** out)
{
    return OpenRecordFile(key, out, kKXDirRecordRewrite);
}

bool cKXDBSegmentDirectory::DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    return OpenRecordFile(key, out, kKXDirRecordCreate);
}

// Finds the record by comparing interface pointers, so it accepts only a stream that this segment
// handed out and that is still attached. A record that was already ended is answered with false.
bool cKXDBSegmentDirectory::EndRecord(cKXInterface** record, bool commit)
{
    if (!mBound || record == nullptr || *record == nullptr)
        return false;
    for (auto& [key, stream] : mRecords) {
        if (stream == nullptr || stream->AsRecordBase() != *record)
            continue;
        cKXDBRecordCommit* file = nullptr;
        if (!KXQuery(*record, kKXIIDDBRecordCommit, &file))
            return false;
        commit ? file->Commit() : file->Abort();
        // Gives back the reference taken by the query; the caller's own reference still keeps the
        // stream alive here.
        file->Release();
        // The key stays in the map without a stream, which lets the record be opened again.
        stream = nullptr;
        // The caller's pointer is cleared before the release, so it is never left pointing at a
        // destroyed stream.
        std::exchange(*record, nullptr)->Release();
        return true;
    }
    return false;
}

bool cKXDBSegmentDirectory::DoCloseRecord(cKXInterface** record) { return EndRecord(record, true); }

bool cKXDBSegmentDirectory::DoAbortRecord(cKXInterface** record) { return EndRecord(record, false); }

// Answers from the keys gathered by the scan and by later creates, not from the disk: a file put
// into the folder since then is not seen.
bool cKXDBSegmentDirectory::DoRecordExists(const cKXResKey* key)
{
    return mBound && key != nullptr && key->group == mSegmentID && mRecords.count(*key) != 0;
}

bool cKXDBSegmentDirectory::DoDeleteRecord(const cKXResKey* key)
{
    cWQString name;
    if (!FindRecordFileName(key, name))
        return false;
    return WQDeleteFile(cWQString(mPath.Std() + name.Std()));
}

// The counter moves past each candidate it tries, so an instance is not offered twice even if no
// record is made with it. With 5 next and already taken for the type, the answer is 6 and the
// counter stands at 7. It is shared by all types, and 0xFFFFFFFF marks the end and is never given
// out.
bool cKXDBSegmentDirectory::CreateUniqueKey(uint32_t type, cKXResKey* out)
{
    if (!mBound || out == nullptr)
        return false;
    while (mNextInstance != 0xFFFFFFFF) {
        const uint32_t candidate = mNextInstance;
        mNextInstance = candidate + 1;
        const cKXResKey key{type, mSegmentID, candidate};
        if (mRecords.count(key) == 0) {
            *out = key;
            return true;
        }
    }
    return false;
}

// The caller gets a table of its own with one reference to release. It stays filled after Shutdown
// clears the segment's table.
bool cKXDBSegmentDirectory::CopyTypeMap(cKXDBTypeExtensionMap** out)
{
    if (out == nullptr)
        return false;
    auto* copy = new (std::nothrow) cKXDBTypeExtensionMap;
    if (copy == nullptr)
        return false;
    copy->CopyFrom(mTypes);
    copy->AddRef();
    *out = copy;
    return true;
}

cKXInterface* KXCreateDBSegmentDirectory()
{
    auto* segment = new (std::nothrow) cKXDBSegmentDirectory;
    // No reference is added here, so the caller has to take the first one. The result is null when
    // the allocation fails.
    return segment != nullptr ? static_cast<cKXDBDirectorySegment*>(segment) : nullptr;
}
