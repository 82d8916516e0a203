#pragma once
// cKXDBSegmentPacked: a segment stored in one indexed .DAT file (the inner
// file) holding, besides ordinary records, a directory record and packs:
// memory segments stored compressed as one record each.
//
//   (0x035F62A4, 0x035F62A4, 0)  directory: u32 version (0x65 or 0x67, the
//                                packs' compression kind), u32 n, n pack keys
//   (0x035F62A4, 0x035F62A4, k)  pack k, a memory segment's stored block
//
// Reading: the directory is read and every pack loaded; a key is looked for
// in the inner file first, then in the packs in directory order. Writing: a
// new record goes into the current pack, or into the inner file when none is
// current; Shutdown stores every pack and then the directory, which names
// only packs that were stored.

#include <cstdint>
#include <vector>

#include "resources/store/db_segment.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/db_segment_memory.h"

inline constexpr KXCLSID kKXCLSIDDBSegmentPacked{0x835F62CF};
inline constexpr KXIID kKXIIDDBPackedFile{0xA329F979};  // cKXDBPackedFile*
inline constexpr uint32_t kKXResTypePackedDirectory = 0x035F62A4;

class cKXDBPackedFile : public cKXInterface {
public:
    virtual bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) = 0;
    virtual bool Shutdown() = 0;
    virtual bool GetFileName(cWQStringInterface& out) = 0;
    // Binds to an existing packed file for reading; false (and unbound)
    // when it has no readable directory.
    virtual bool OpenPackFile(const cWQStringInterface& path) = 0;
    // Binds to the path for writing.
    virtual bool CreatePackFile(const cWQStringInterface& path) = 0;
    virtual uint32_t GetVersion() = 0;
    // Reads the directory and loads every pack.
    virtual bool Load() = 0;
    // A new pack, made current; its key in *out.
    virtual bool CreatePack(cKXResKey* out, uint32_t initialCapacity, uint32_t growthStep) = 0;
    virtual bool SelectPack(const cKXResKey* key) = 0;
    // New records go straight into the inner file.
    virtual bool SelectNoPack() = 0;

protected:
    ~cKXDBPackedFile() = default;
};

struct cKXDBPackEntry {
    cKXCounted<cKXDBSegmentMemory> pack;  // none while not loaded
    cKXResKey key;
};

class cKXDBSegmentPacked : public cKXDBSegment, public cKXDBPackedFile {
public:
    cKXDBSegmentPacked() { DestroyAs<cKXDBSegmentPacked>(); }
    ~cKXDBSegmentPacked();

    // kKXIIDDBPackedFile gives the packed-file interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Binds a new inner file; reads neither directory nor packs.
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    // Writable: stores the packs, then the directory; false when any of
    // them failed. The inner file is shut down in every case.
    bool Shutdown() override;
    uint32_t GetSegmentID() override;
    bool GetRecordKeys(cKXResKeyList* sink) override;
    // Read: OpenPackFile; write: CreatePackFile, on the bound path.
    bool OpenStorage(bool read, bool write) override;

    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoCloseRecord(cKXInterface** record) override;
    bool DoAbortRecord(cKXInterface** record) override;
    bool DoRecordExists(const cKXResKey* key) override;
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override;
    bool DoDeleteRecord(const cKXResKey* key) override;

    bool GetFileName(cWQStringInterface& out) override;
    bool OpenPackFile(const cWQStringInterface& path) override;
    bool CreatePackFile(const cWQStringInterface& path) override;
    uint32_t GetVersion() override;
    bool Load() override;
    bool CreatePack(cKXResKey* out, uint32_t initialCapacity, uint32_t growthStep) override;
    bool SelectPack(const cKXResKey* key) override;
    bool SelectNoPack() override;

    uint32_t GetPackCount() const { return static_cast<uint32_t>(mPacks.size()); }

private:
    struct OpenRecordEntry {
        cKXInterface* record;  // as handed out; ended through its segment
        cKXCounted<cKXDBSegment> segment;
    };

    // The directory record: a version the packs know (kept as the version)
    // and the pack keys, appended to packs as they are read.
    bool ReadDirectoryRecord(std::vector<cKXDBPackEntry>& packs);
    bool ReadVersion();
    bool ReadDirectory();
    bool LoadPacks();
    bool LoadPack(cKXDBPackEntry& entry);
    // The directory names the given pack keys.
    bool WriteDirectory(const std::vector<cKXResKey>& packs);
    // The keys of the packs stored, in order; false when any failed.
    bool SavePacks(std::vector<cKXResKey>* stored);
    bool SavePack(cKXDBPackEntry& entry);
    void ReleaseInnerFile();
    bool EndRecord(cKXInterface** record, bool close);

    std::vector<cKXDBPackEntry> mPacks;
    cKXCounted<cKXDBSegmentIndexedFile> mInner;
    cKXCounted<cKXDBSegmentMemory> mCurrentPack;
    bool mWritable = false;
    uint32_t mPackCounter = 0;
    uint32_t mVersion = kKXMemoryKindCompressor;
    std::vector<OpenRecordEntry> mOpenRecords;
};
