#pragma once
// cKXDBSegmentIndexedFile: all records of a segment in one ".DAT" file.
//
//   0                 u32 magic 0x80C381D7
//   4                 20-byte entries (group, instance, type, data offset,
//                     data size), one per slot; offset or size 0xFFFFFFFF
//                     marks a deleted entry that still holds its slot
//   after the last    a terminator entry of key (0, 0, 0)
//   index area size   record data, in commit order
//
// The index area holds a multiple of 1024 slots; it grows by 1024 slots
// (0x5000 bytes, the data moving up with it) when an append would put the
// terminator outside it. The whole index lives in memory; the file is open
// only while records are in use, or from OpenExistingFile / CreateFile to
// Shutdown. A deletion marks the entry while the file is open, and rewrites
// the file without the record otherwise.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/text/string_object.h"
#include "resources/store/db_record_stream.h"
#include "resources/store/db_segment.h"

inline constexpr KXCLSID kKXCLSIDDBSegmentIndexedFile{0x80C381D7};
inline constexpr KXIID kKXIIDDBFileSegment{0xC2420840};  // cKXDBFileSegment*

inline constexpr uint32_t kKXIndexedFileMagic = 0x80C381D7;
inline constexpr uint32_t kKXIndexEntrySize = 20;
inline constexpr uint32_t kKXIndexSlotsPerArea = 1024;
inline constexpr uint32_t kKXIndexAreaStep = kKXIndexSlotsPerArea * kKXIndexEntrySize;  // 0x5000
inline constexpr uint32_t kKXDeletedEntryWord = 0xFFFFFFFF;

// A segment location made a path: a "%DataDirectory%" or
// "%PluginDirectory%" in it starts the path at that folder (the plug-in
// folder's "PlugIn\"), text before it dropped; any other location is taken
// as it is, or in the data folder with plainInDataFolder. Then the first
// "%Language%" becomes the current language's English name.
void KXExpandSegmentPath(const cWQStringInterface& location, bool plainInDataFolder, cWQString& out);

// The file-segment interface: binding a segment to a file by path.
class cKXDBFileSegment : public cKXInterface {
public:
    virtual bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) = 0;
    // Assigns the expanded path; true.
    virtual bool GetFileName(cWQStringInterface& out) = 0;
    virtual bool Shutdown() = 0;
    // Binds to an existing file (when not bound) and holds it open for
    // reading.
    virtual bool OpenExistingFile(const cWQStringInterface& path) = 0;
    // Binds to the path (when not bound) and holds the file open for
    // writing, made with its magic when missing.
    virtual bool CreateFile(const cWQStringInterface& path) = 0;

protected:
    ~cKXDBFileSegment() = default;
};

class cKXDBSegmentIndexedFile : public cKXDBSegment, public cKXDBFileSegment {
public:
    // Where a live record's bytes lie.
    struct Location {
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    cKXDBSegmentIndexedFile();
    ~cKXDBSegmentIndexedFile();

    // (n div 1024) x 0x5000 + 0x5004: the magic and the slots of n entries
    // and a terminator, in whole steps of 1024.
    static uint32_t GetIndexAreaSize(uint32_t slotCount);

    // kKXIIDDBFileSegment gives the file-segment interface; other ids as
    // cKXDBSegment.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Binds to the path and loads the index. Without locationIsFinal a path
    // holding "%DataDirectory%" or "%PluginDirectory%" starts at that folder
    // and any other lies in the data folder; "%Language%" becomes the
    // current language's English name. A missing file, an empty one and one
    // holding only the magic are empty segments; another magic or an index
    // without its terminator fail. Already bound: true, nothing changes.
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    bool Shutdown() override;
    uint32_t GetSegmentID() override;
    bool GetRecordKeys(cKXResKeyList* sink) override;
    // Read only: OpenExistingFile; write only: CreateFile, on the bound path.
    bool OpenStorage(bool read, bool write) override;

    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override;
    // A written record is committed: its data goes to the end of the file
    // first and its entry after, so a failed write leaves no entry pointing
    // at missing data (answered false).
    bool DoCloseRecord(cKXInterface** record) override;
    bool DoAbortRecord(cKXInterface** record) override;
    bool DoRecordExists(const cKXResKey* key) override;
    // The key enters the index only when the record is closed.
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override;
    bool DoDeleteRecord(const cKXResKey* key) override;

    virtual void SetReuseRecordObject(bool reuse);
    // Seeks to *position, moves *position on by size, reads size bytes.
    virtual bool ReadRecordData(void* buffer, uint32_t size, uint32_t* position);
    virtual bool SkipRecordData(uint32_t count, uint32_t* position);
    // 0 for a key that is not stored.
    virtual uint32_t GetRecordSize(const cKXResKey* key);
    virtual bool OpenFile(bool write);
    virtual bool CloseFile();
    // Commits a written record: makes room (zero fill, index growth), writes
    // the record's pieces at the end of the file, then its entry and a new
    // terminator, and only then enters it in the index.
    virtual bool AddIndexEntry(cKXDBRecordStream* record);

    bool GetFileName(cWQStringInterface& out) override;
    bool OpenExistingFile(const cWQStringInterface& path) override;
    bool CreateFile(const cWQStringInterface& path) override;
    // Binds to the path and makes the file there new, an empty segment held
    // open for writing until Shutdown. False, the segment unbound, when it
    // is bound already, when any entry of the name is there (the last error
    // plat::kErrorFileExists: what is there is never opened, read or
    // written) or when the file cannot be made or its magic not written;
    // *made tells whether a file was made (also one left without its magic).
    bool CreateNewFile(const cWQStringInterface& path, bool* made);
    // The same for the file of that name in a held folder, made through the
    // folder wherever its name has moved; path is the file's path text,
    // the one the segment is bound to.
    bool CreateNewFileIn(plat::HeldFolder folder, const cWQStringInterface& path, std::string_view name, bool* made);
    // Which file the segment holds open and how it stands; false when it
    // holds none.
    bool GetOpenFileIdentity(plat::FileIdentity* identity) { return mFile.GetIdentity(identity); }
    // While the file is held open for reading: the file the index in use is
    // of, as it stood when that index was read (a write since makes
    // GetOpenFileIdentity answer another). False when it is not known.
    bool GetIndexIdentity(plat::FileIdentity* identity)
    {
        if (!mFile.IsOpen() || !mKnownFileValid || identity == nullptr)
            return false;
        *identity = mKnownFile;
        return true;
    }

    // A handed-out record destroyed without a close or abort (a caller
    // released it): ended as an abort.
    void RecordDestroyed(cKXDBRecordStream* record);

    // For tests and tools: the slots in use (live and deleted) and the open
    // count.
    uint32_t GetSlotCount() const { return mSlotCount; }
    uint32_t GetOpenCount() const { return mOpenCount; }

private:
    using IndexMap = std::unordered_map<cKXResKey, Location, cKXResKeyHasher>;

    void ExpandPath(const cWQStringInterface& location, cWQString& out);
    // Reads the index from the open file (which stays open).
    bool LoadIndex();
    bool OpenHandle(bool write);
    // CreateNewFile's steps around the one open, which makes the file.
    template <class OpenNew>
    bool CreateNew(const cWQStringInterface& path, bool* made, OpenNew&& openNew);
    // The stream behind a record pointer this segment handed out; null for
    // anything else.
    cKXDBRecordStream* FindHandedOut(cKXInterface* record);
    void EndRecord(cKXDBRecordStream* record);
    bool WriteAt(uint32_t offset, const void* bytes, uint32_t size);
    // The file's magic at its start.
    bool WriteMagic();
    bool ReadAt(uint32_t offset, void* bytes, uint32_t size);
    bool NextSlotIsFree(uint32_t fileSize);
    bool GrowIndexArea(uint32_t* fileSize);
    // Overwrites the entry of key at location with 0xFF bytes.
    bool MarkDeleted(const cKXResKey& key, const Location& location);
    // Writes the file again beside itself from the index (which no longer
    // holds the record at gone), without gone's bytes, and renames it over
    // the original; on failure the original stays as it was.
    bool Compact(const Location& gone);
    // Whether the bytes [from, from + size) hold no live record's data.
    bool IsFreeOfData(uint64_t from, uint64_t size) const;
    void RecomputeLowestData();
    // Live entries in data order: the order the index is written in.
    std::vector<std::pair<cKXResKey, Location>> EntriesInDataOrder() const;

    bool mBound = false;
    cWQString mPath;
    uint32_t mSegmentID = 0;
    cWQFile mFile;
    uint32_t mOpenCount = 0;
    uint32_t mSlotCount = 0;
    IndexMap mIndex;
    cKXDBRecordStream mEmbeddedRecord;
    bool mEmbeddedInUse = false;
    bool mReuseRecordObject = false;
    // Records handed out and not yet closed or aborted.
    std::vector<cKXDBRecordStream*> mHandedOut;
    // The file existed but could not be read at Init: its index is read at
    // the first open, before anything is written to it.
    bool mIndexUnknown = false;
    // The file the index was read from, as it stood when the read began, or
    // last written to, as it stood when this segment let go of it; another
    // file, or one another program wrote meanwhile, has its index read again
    // at the next open.
    plat::FileIdentity mKnownFile{};
    bool mKnownFileValid = false;
    bool mFileWritable = false;
    // The slot after the last was seen to hold the terminator since the file
    // was opened.
    bool mSlotVerified = false;
    // The lowest data offset of a live record (UINT32_MAX for none): index
    // writes must stay below it.
    uint32_t mLowestData = UINT32_MAX;
    // A replaced record's old bytes, removed once the file is closed.
    std::optional<Location> mPendingCompact;
};
