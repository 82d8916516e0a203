#pragma once
// cKXDBSegmentDirectory: a segment whose records are loose files in one
// folder, one file per record, serving the one group given to Init. A file
// is named after the record's instance as eight hexadecimal digits and an
// extension that stands for its type ("000000ff.pal"); which extensions
// stand for which types comes from the URL registry's "dbdfseg" entries,
// whose paths are lists "type:extension,type:extension".
//
// Records are opened for reading, rewritten in place under a backup copy
// that an abort puts back, created as new files, and deleted. A record is
// handed out as its record base; QueryInterface gives the typed stream
// (kKXIIDDBRecord) and the file operations (kKXIIDDBRecordCommit).

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/files/directory.h"
#include "foundation/files/file.h"
#include "foundation/text/string_object.h"
#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"

inline constexpr KXCLSID kKXCLSIDDBSegmentDirectory{0xA079CE1B};
inline constexpr KXIID kKXIIDDBDirectorySegment{0x7F};      // cKXDBDirectorySegment*
inline constexpr KXIID kKXIIDDBTypeExtensionMap{0x80};      // cKXDBTypeExtensionMap*
inline constexpr KXIID kKXIIDDBRecordCommit{0xA2438BDB};    // cKXDBRecordCommit*

// The URL-registry scheme whose entries give the type-to-extension table.
inline constexpr char kKXDirectorySegmentScheme[] = "dbdfseg";

// Record modes of a directory record.
inline constexpr uint32_t kKXDirRecordRead = 1;
inline constexpr uint32_t kKXDirRecordRewrite = 2;
inline constexpr uint32_t kKXDirRecordCreate = 3;

class cKXDBTypeExtensionMap : public cKXInterface {
public:
    // A table that lives inside another object: its count never frees it.
    struct cEmbedded {};

    cKXDBTypeExtensionMap() = default;
    explicit cKXDBTypeExtensionMap(cEmbedded) : mEmbedded(true) {}

    // Ids 1 and kKXIIDDBTypeExtensionMap.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return ++mRefCount; }
    // At 0 the table destroys itself, unless it is embedded.
    uint32_t Release() override;
    // Adds the pair, also when it is there already.
    virtual bool Add(uint32_t type, const cWQStringInterface& extension);
    // The first pair, by ascending type and then in the order added, whose
    // extension begins with the given one (letter case aside).
    virtual bool FindTypeByExtension(const cWQStringInterface& extension, uint32_t* outType);
    // The first extension added for the key's type.
    virtual bool FindExtensionByType(const cKXResKey* key, cWQStringInterface& out);
    virtual void Clear() { mPairs.clear(); }
    virtual void CopyFrom(const cKXDBTypeExtensionMap& other);
    virtual ~cKXDBTypeExtensionMap() = default;
    virtual uint32_t GetCount() { return static_cast<uint32_t>(mPairs.size()); }

private:
    // Pairs of one type stay in the order they were added.
    std::multimap<uint32_t, cWQString> mPairs;
    uint32_t mRefCount = 0;
    bool mEmbedded = false;
};

// The file operations of a directory record. All but Open and Abort need
// the record open (false, or 0 for a count, otherwise).
class cKXDBRecordCommit : public cKXInterface {
public:
    virtual bool GetSize(uint32_t* out) = 0;
    // Reads in read mode only, writes in the writing modes only.
    virtual bool Read(void* buffer, uint32_t size) = 0;
    virtual bool Write(const void* buffer, uint32_t size) = 0;
    virtual uint32_t ReadSome(void* buffer, uint32_t size) = 0;
    virtual uint32_t WriteSome(const void* buffer, uint32_t size) = 0;
    virtual bool GetPosition(uint32_t* out) = 0;
    // Refused for a position past the file's size, whatever the origin.
    virtual bool Seek(uint32_t position, uint32_t origin) = 0;
    virtual bool Flush() = 0;
    // New strings with one reference.
    virtual bool GetPath(cWQStringInterface** out) = 0;
    virtual bool GetFileName(cWQStringInterface** out) = 0;
    virtual bool GetExtension(cWQStringInterface** out) = 0;
    virtual bool Open(const cKXResKey* key, const cWQStringInterface& path, uint32_t mode) = 0;
    // Ends the record keeping what was written (a rewrite drops its backup).
    virtual bool Commit() = 0;
    // Ends the record; a rewrite gets its backup's bytes back.
    virtual bool Abort() = 0;

protected:
    ~cKXDBRecordCommit() = default;
};

class cKXDBRecordStreamDirectory final : public cKXDBRecordCommit, public cKXDBRecord {
public:
    cKXDBRecordStreamDirectory() { DestroyAs<cKXDBRecordStreamDirectory>(); }
    // A record still open is aborted.
    ~cKXDBRecordStreamDirectory();

    // Aborts the record when its file or backup is still open.
    void AbortIfOpen();

    // kKXIIDDBRecordCommit gives the file operations; other ids as the record.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXDBRecord::AddRef(); }
    uint32_t Release() override { return cKXDBRecord::Release(); }

    bool GetSize(uint32_t* out) override;
    bool Read(void* buffer, uint32_t size) override;
    bool Write(const void* buffer, uint32_t size) override;
    uint32_t ReadSome(void* buffer, uint32_t size) override;
    uint32_t WriteSome(const void* buffer, uint32_t size) override;
    bool GetPosition(uint32_t* out) override;
    bool Seek(uint32_t position, uint32_t origin) override;
    bool Flush() override;
    bool GetPath(cWQStringInterface** out) override;
    bool GetFileName(cWQStringInterface** out) override;
    bool GetExtension(cWQStringInterface** out) override;
    bool Open(const cKXResKey* key, const cWQStringInterface& path, uint32_t mode) override;
    bool Commit() override;
    bool Abort() override;

    // The record stream's forward skip, in read mode.
    bool Seek(uint32_t count) override;
    bool GetBytesLeft(uint32_t* out) override;

    cKXInterface* AsRecordBase() { return static_cast<cKXDBRecordBase*>(this); }

private:
    bool Reading() const { return mOpen && mMode == kKXDirRecordRead; }
    bool Writing() const { return mOpen && (mMode == kKXDirRecordRewrite || mMode == kKXDirRecordCreate); }
    bool NewString(cWQStringInterface** out, const cWQString& text);

    cWQFile mFile;
    cWQFile mBackup;
    uint32_t mMode = 0;
    bool mOpen = false;
};

// The segment's own interface; its slots take no lock.
class cKXDBDirectorySegment : public cKXInterface {
public:
    virtual bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) = 0;
    virtual bool Shutdown() = 0;
    virtual const cWQString* GetPath() = 0;
    virtual uint32_t GetSegmentID() = 0;
    // Borrowed.
    virtual cKXDBTypeExtensionMap* GetTypeMap() = 0;
    // The listed file of an existing record: the first whose name begins
    // with the instance's eight digits and whose extension gives the key's
    // type or is its first extension (letter case aside).
    virtual bool FindRecordFileName(const cKXResKey* key, cWQStringInterface& out) = 0;
    virtual bool GetRecordFilePath(const cKXResKey* key, cWQStringInterface& out) = 0;
    virtual bool KeyFromFileName(const cWQStringInterface& baseName, const cWQStringInterface& extension,
                                 cKXResKey* out) = 0;
    // A key of the type that no record has; not entered until created.
    virtual bool CreateUniqueKey(uint32_t type, cKXResKey* out) = 0;
    // A new table with the segment's pairs, one reference.
    virtual bool CopyTypeMap(cKXDBTypeExtensionMap** out) = 0;
    // Borrowed.
    virtual cKXDBSegment* GetSegment() = 0;

protected:
    ~cKXDBDirectorySegment() = default;
};

class cKXDBSegmentDirectory : public cKXDBDirectorySegment, public cKXDBSegment {
public:
    cKXDBSegmentDirectory() { DestroyAs<cKXDBSegmentDirectory>(); }
    ~cKXDBSegmentDirectory();

    // kKXIIDDBDirectorySegment gives the own interface; the rest as the segment.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXDBSegment::AddRef(); }
    uint32_t Release() override { return cKXDBSegment::Release(); }
    // Takes the registry's pairs and lists the folder; false (still bound,
    // with no records) when no pair is registered.
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    // Aborts records still open and forgets everything.
    bool Shutdown() override;
    uint32_t GetSegmentID() override { return mSegmentID; }
    bool GetRecordKeys(cKXResKeyList* sink) override;
    bool OpenStorage(bool, bool) override { return true; }

    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoCloseRecord(cKXInterface** record) override;
    bool DoAbortRecord(cKXInterface** record) override;
    bool DoRecordExists(const cKXResKey* key) override;
    // Rewrites the file of an existing record.
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override;
    // Creates the file of a new record.
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override;
    // Deletes the file; the key stays listed until the next Init.
    bool DoDeleteRecord(const cKXResKey* key) override;

    const cWQString* GetPath() override { return &mPath; }
    cKXDBTypeExtensionMap* GetTypeMap() override { return &mTypes; }
    bool FindRecordFileName(const cKXResKey* key, cWQStringInterface& out) override;
    bool GetRecordFilePath(const cKXResKey* key, cWQStringInterface& out) override;
    bool KeyFromFileName(const cWQStringInterface& baseName, const cWQStringInterface& extension,
                         cKXResKey* out) override;
    bool CreateUniqueKey(uint32_t type, cKXResKey* out) override;
    bool CopyTypeMap(cKXDBTypeExtensionMap** out) override;
    cKXDBSegment* GetSegment() override { return this; }

    // Adds the pairs of one "dbdfseg" entry's path.
    void AddTypesFromURLPath(const cWQString& path);

private:
    bool ScanFolder();
    bool OpenRecordFile(const cKXResKey* key, cKXInterface** out, uint32_t mode);
    bool EndRecord(cKXInterface** record, bool commit);

    cWQString mPath;
    std::unique_ptr<cWQDirectory> mListing;
    uint32_t mSegmentID = 0;
    cKXDBTypeExtensionMap mTypes{cKXDBTypeExtensionMap::cEmbedded{}};
    bool mBound = false;
    uint32_t mNextInstance = 1;
    // Every known record and the stream that has it open, or null. The
    // stream belongs to its holder's reference; Shutdown only aborts it.
    std::map<cKXResKey, cKXDBRecordStreamDirectory*> mRecords;
};

// The factory of kKXCLSIDDBSegmentDirectory: a new segment, or null.
cKXInterface* KXCreateDBSegmentDirectory();
