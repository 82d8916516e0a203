#pragma once
// What the resource-manager and loader tests share: a COM library for the
// program's director, a small in-memory segment that counts its calls, a
// resource holding one u32 and a loader that reads and writes it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "resources/store/db_segment.h"
#include "resources/resource.h"
#include "resources/resource_manager.h"
#include "tests/resources/memory_record.h"

namespace travonel_test {

// Resource type and loader class of the u32 resource.
inline constexpr uint32_t kTestResType = 0x7E5700A1;
inline constexpr KXCLSID kTestLoaderClass{0x7E570101};
// A loader class that cannot make its objects.
inline constexpr KXCLSID kTestBrokenLoaderClass{0x7E570102};
// Link records may name segment classes only: the tests make their own
// segment under the chunk-file segment's class id; the packed segment's
// class id has no maker here.
inline constexpr KXCLSID kLinkTargetClass{0x00199925};
inline constexpr KXCLSID kUnmadeSegmentClass{0x835F62CF};

class cTestResource : public cKXResource {
public:
    cTestResource() { ++sLive; }
    ~cTestResource() override { --sLive; }
    uint32_t mValue = 0;
    static inline int sLive = 0;
};

class cTestLoader : public cKXResourceLoader {
public:
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override
    {
        if (!mCanCreate || type != kTestResType)
            return false;
        auto* resource = new cTestResource;
        resource->AddRef();
        bool ok = resource->QueryInterface(iid, out);
        resource->Release();
        return ok;
    }
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override
    {
        return record->ReadU32(&static_cast<cTestResource*>(resource)->mValue);
    }
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override
    {
        return record->WriteU32(static_cast<cTestResource*>(resource)->mValue);
    }
    bool mCanCreate = true;
};

// One record of a test segment: its own key (a link record's type may
// differ from the key it is stored under) and its bytes.
struct cStoredRecord {
    cKXResKey key;
    std::vector<uint8_t> bytes;
};

// The record a test segment hands out; writes reach the segment at close.
class cTestSegmentRecord : public cMemoryRecord {
public:
    cTestSegmentRecord(const cKXResKey& key, std::vector<uint8_t> bytes, bool writing)
        : cMemoryRecord(std::move(bytes)), mWriting(writing)
    {
        SetKey(&key);
        DestroyAs<cTestSegmentRecord>();
    }
    bool mWriting;
};

// Records in a map; counts the calls that reach it.
class cTestSegment : public cKXDBSegment {
public:
    cTestSegment()
    {
        ++sLive;
        DestroyAs<cTestSegment>();
    }
    ~cTestSegment() { --sLive; }

    // Takes the records kept for the location in Contents().
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override
    {
        mID = segmentId;
        mPath = location.CStr();
        mPathFinal = locationIsFinal;
        ++sInits;
        sLastInitID = segmentId;
        sLastInitPath = mPath;
        sLastInitFinal = locationIsFinal;
        auto it = Contents().find(mPath);
        if (it == Contents().end())
            return false;
        mRecords = it->second;
        return true;
    }
    bool Shutdown() override { return true; }
    uint32_t GetSegmentID() override { return mID; }
    bool GetRecordKeys(cKXResKeyList* sink) override
    {
        for (const auto& [key, record] : mRecords)
            sink->AddKey(&key);
        return true;
    }
    bool OpenStorage(bool, bool) override { return true; }

    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override
    {
        ++mOpens;
        auto it = mRecords.find(*key);
        if (it == mRecords.end())
            return false;
        return HandOut(new cTestSegmentRecord(it->second.key, it->second.bytes, false), out);
    }
    bool DoCloseRecord(cKXInterface** record) override
    {
        auto* r = Ours(*record);
        if (r == nullptr || mFailClose)
            return false;
        ++mCloses;  // only closes that ended the record
        if (r->mWriting)
            mRecords[*r->GetKey()] = cStoredRecord{*r->GetKey(), r->mBytes};
        End(record);
        return true;
    }
    bool DoAbortRecord(cKXInterface** record) override
    {
        ++mAborts;
        if (Ours(*record) == nullptr)
            return false;
        End(record);
        return true;
    }
    bool DoRecordExists(const cKXResKey* key) override
    {
        ++mExists;
        return mRecords.count(*key) != 0;
    }
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override
    {
        ++mCreates;
        return HandOut(new cTestSegmentRecord(*key, {}, true), out);
    }
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override
    {
        ++mUpdates;
        return HandOut(new cTestSegmentRecord(*key, {}, true), out);
    }
    bool DoDeleteRecord(const cKXResKey* key) override { return mRecords.erase(*key) != 0; }

    void Put(const cKXResKey& key, std::vector<uint8_t> bytes) { mRecords[key] = {key, std::move(bytes)}; }
    void PutU32(const cKXResKey& key, uint32_t value)
    {
        Put(key, Bytes({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)}));
    }
    // A link record stored under key: segment class and path.
    void PutLink(const cKXResKey& key, uint32_t segmentClass, const std::string& path)
    {
        cMemoryRecord data;
        data.WriteU32(segmentClass);
        data.WriteString(cWQString(path));
        cKXResKey linkKey = key;
        linkKey.type = kKXResTypeSegmentLink;
        mRecords[key] = {linkKey, data.mBytes};
    }
    // Records of the segments that are made by class id, by location.
    static std::map<std::string, std::map<cKXResKey, cStoredRecord>>& Contents()
    {
        static std::map<std::string, std::map<cKXResKey, cStoredRecord>> contents;
        return contents;
    }
    static inline int sInits = 0;
    static inline uint32_t sLastInitID = 0;
    static inline std::string sLastInitPath;
    static inline bool sLastInitFinal = true;
    int Calls() const { return mOpens + mCloses + mAborts + mExists + mCreates + mUpdates; }
    int OpenRecords() const { return mOpens + mCreates + mUpdates - mCloses - mAborts; }

    std::map<cKXResKey, cStoredRecord> mRecords;
    uint32_t mID = 0;
    std::string mPath;
    bool mPathFinal = true;
    bool mFailClose = false;
    int mOpens = 0, mCloses = 0, mAborts = 0, mExists = 0, mCreates = 0, mUpdates = 0;
    static inline int sLive = 0;

private:
    bool HandOut(cTestSegmentRecord* record, cKXInterface** out)
    {
        record->AddRef();
        *out = static_cast<cKXMainInterface*>(record);
        return true;
    }
    cTestSegmentRecord* Ours(cKXInterface* record)
    {
        cKXDBRecord* typed = nullptr;
        if (!KXQuery(record, kKXIIDDBRecord, &typed))
            return nullptr;
        typed->Release();
        return static_cast<cTestSegmentRecord*>(typed);
    }
    void End(cKXInterface** record)
    {
        std::exchange(*record, nullptr)->Release();
    }
};

// The program's director answers through a COM library made for the test;
// the test classes above are registered on it.
class cResourceTest : public testing::Test {
protected:
    cResourceTest()
    {
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kTestLoaderClass, [] { return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(new cTestLoader)); }, 0);
        GetAppCOMDirector()->AddClass(kTestBrokenLoaderClass, [] {
            auto* loader = new cTestLoader;
            loader->mCanCreate = false;
            return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(loader));
        }, 0);
        GetAppCOMDirector()->AddClass(kLinkTargetClass, [] { return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(new cTestSegment)); }, 0);
        cTestSegment::Contents().clear();
        cTestSegment::sInits = 0;
    }
    ~cResourceTest() override { GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary); }

    cKXCOMLibrary mLibrary;
};

}  // namespace travonel_test
