#pragma once
// cKXDBSegment: the base of every store of records (an indexed .DAT file, a
// folder of files, a chunk file, a packed file, a block of memory).
//
// Slots 8 to 14 are the public record operations: each holds the segment's
// own lock around the matching unlocked body (slots 15 to 21) that the
// segment class supplies. The lock is reentrant, so a body may call other
// operations of its own segment.
//
// Records come out as a record interface (cKXInterface*): reach the typed
// stream with QueryInterface(kKXIIDDBRecord), and end the record through
// CloseRecord or AbortRecord, never through Release.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "foundation/runtime/threads.h"
#include "resources/store/res_key.h"
#include "resources/store/res_key_list.h"

inline constexpr KXIID kKXIIDDBSegment{0xC019963E};  // cKXDBSegment*

// The lock is the second base, with its own one-slot table: the deleting
// destructor, through which Release destroys the segment. No segment class
// has a virtual destructor (it would take slots 22 and 23, where derived
// segments go on); each names its own type in its constructor (DestroyAs).
class cKXDBSegment : public cKXMainInterface, public cWQLock {
public:
    cKXDBSegment() = default;
    cKXDBSegment(const cKXDBSegment&) = delete;
    cKXDBSegment& operator=(const cKXDBSegment&) = delete;

    // kKXIIDDBSegment and 1 give the segment itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // At a count of 1 or less destroys the segment and answers 0.
    uint32_t Release() override;
    // Binds the segment to its storage and loads its index.
    virtual bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) = 0;
    virtual bool Shutdown() = 0;
    virtual uint32_t GetSegmentID() = 0;
    // AddKey on the sink for every record's key.
    virtual bool GetRecordKeys(cKXResKeyList* sink) = 0;
    virtual bool OpenStorage(bool read, bool write) = 0;

    virtual bool OpenRecord(const cKXResKey* key, cKXInterface** out);
    virtual bool CloseRecord(cKXInterface** record);
    virtual bool AbortRecord(cKXInterface** record);
    virtual bool RecordExists(const cKXResKey* key);
    virtual bool CreateRecord(const cKXResKey* key, cKXInterface** out);
    virtual bool OpenRecordForUpdate(const cKXResKey* key, cKXInterface** out);
    virtual bool DeleteRecord(const cKXResKey* key);

    // An existing record for reading.
    virtual bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) = 0;
    // Commits what was written and ends the record's use.
    virtual bool DoCloseRecord(cKXInterface** record) = 0;
    // Ends the record's use without committing.
    virtual bool DoAbortRecord(cKXInterface** record) = 0;
    virtual bool DoRecordExists(const cKXResKey* key) = 0;
    // A new, empty record for writing; an existing one with the key is
    // replaced.
    virtual bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) = 0;
    virtual bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) = 0;
    virtual bool DoDeleteRecord(const cKXResKey* key) = 0;

    ~cKXDBSegment() = default;

    uint32_t GetRefCount() const { return mRefCount; }

private:
    // Changed only through WQLockedAdd.
    uint32_t mRefCount = 0;
};
