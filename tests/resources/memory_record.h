/*
 * Keeps the bytes in a public vector that tests can fill beforehand or compare afterwards, with a
 * read position that Write leaves alone, so a record just written can be read back from its start.
 */
#pragma once
// A record over a byte vector for tests of the typed stream: reads start at
// the first byte and stop at the end, writes append.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/store/db_record.h"

namespace travonel_test {

class cMemoryRecord : public cKXDBRecord {
public:
    cMemoryRecord() { DestroyAs<cMemoryRecord>(); }
    explicit cMemoryRecord(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) { DestroyAs<cMemoryRecord>(); }

    bool GetSize(uint32_t* out) override
    {
        *out = static_cast<uint32_t>(mBytes.size());
        return true;
    }
    bool Read(void* buffer, uint32_t size) override
    {
        ++mReads;
        // mPosition never passes the size, so the subtraction cannot wrap. A read that is too long
        // uses up the rest, and later non-empty reads fail too.
        if (size > mBytes.size() - mPosition) {
            mPosition = mBytes.size();
            return false;
        }
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (size != 0)
            std::memcpy(buffer, mBytes.data() + mPosition, size);
        mPosition += size;
        return true;
    }
    bool Write(const void* buffer, uint32_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        mBytes.insert(mBytes.end(), p, p + size);
        return true;
    }
    bool Seek(uint32_t count) override
    {
        // Moves forward only; unlike a failed Read, a failed Seek keeps the position.
        if (count > mBytes.size() - mPosition)
            return false;
        mPosition += count;
        return true;
    }
    bool GetBytesLeft(uint32_t* out) override
    {
        *out = static_cast<uint32_t>(mBytes.size() - mPosition);
        return true;
    }

    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
    // Counts every call to Read, failed ones included.
    int mReads = 0;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace travonel_test
