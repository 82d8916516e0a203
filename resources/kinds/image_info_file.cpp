/*
 * Reads a text list of image records into a map whose entries live in slots taken from a pool.
 * Read loads the whole file into memory and passes it to Parse, which expects optional comment
 * lines, an optional version line, a record count and then one line per record. A failure part way
 * returns false but leaves the records stored so far in the map. The entries point into the pool's
 * slots, so those must stay valid while the map is used.
 */
#include "resources/kinds/image_info_file.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/files/file.h"

namespace {

// Lines of a zero-terminated text: up to the next CR, LF left out; at the
// end every further line is empty.
class cLineReader {
public:
    explicit cLineReader(const char* text) : mAt(text) {}

    std::string Next()
    {
        std::string line;
        // Only CR ends a line: in "a\r\nb" the first call gives "a" and the second skips the LF
        // and gives "b".
        while (*mAt != '\0' && *mAt != '\r') {
            if (*mAt != '\n')
                line.push_back(*mAt);
            ++mAt;
        }
        if (*mAt == '\r')
            ++mAt;
        return line;
    }

private:
    const char* mAt;
};

// Decimal fields are signed 32-bit numbers; a wider reading keeps its low
// 32 bits so that no text can overflow the conversion.
int32_t Low32(long long value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value))); }

}  // namespace

bool cORBImageInfoFile::Read(const cWQStringInterface& path, cORBImageInfoMap& map, cORBImageInfoPool& pool)
{
    cWQFile file(path);
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return false;
    uint32_t size = file.GetSize();
    if (size == 0xFFFFFFFF)
        return false;
    std::vector<char> text;
    try {
        // The extra byte holds the terminator at which cLineReader stops.
        text.resize(static_cast<size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size != 0 && !file.Read(text.data(), size))
        return false;
    text[size] = '\0';
    file.Close();
    return Parse(text.data(), map, pool);
}

bool cORBImageInfoFile::Parse(const char* text, cORBImageInfoMap& map, cORBImageInfoPool& pool)
{
    cLineReader lines(text);
    std::string line = lines.Next();
    // An empty line ends the skipping, so a text of comments alone cannot loop forever.
    while (!line.empty() && line[0] == ';')
        line = lines.Next();

    // Without a version line the version is 0, and the line already read is taken as the record
    // count.
    long long version = 0;
    if (line.find("Version:") != std::string::npos) {
        if (std::sscanf(line.c_str(), "Version: %lld", &version) != 1)
            return false;
        line = lines.Next();
    }
    if (version != 0 && version != 1)
        return false;

    long long count = 0;
    if (std::sscanf(line.c_str(), "Record Count: %lld", &count) != 1)
        return false;

    // A count of 0 or less reads no records and still succeeds.
    for (long long i = 0; i < count; ++i) {
        line = lines.Next();
        void* slot = pool.Take();
        if (slot == nullptr)
            return false;
        unsigned int group = 0;
        unsigned int instance = 0;
        long long v[4] = {0, 0, 0, 0};
        bool whole;
        // Version 0 lines have no group, which stays 0: "A, 1, 2, 3, 4" gives instance 10 with
        // values 1 to 4. Version 1 puts the group first.
        if (version == 0)
            whole = std::sscanf(line.c_str(), "%8x, %lld, %lld, %lld, %lld", &instance, &v[0], &v[1], &v[2], &v[3]) == 5;
        else
            whole = std::sscanf(line.c_str(), "%8x, %8x, %lld, %lld, %lld, %lld", &group, &instance, &v[0], &v[1], &v[2], &v[3]) == 6;
        if (!whole) {
            pool.GiveBack(slot);
            return false;
        }
        auto* info = new (slot) cORBImageInfo;
        info->instance = instance;
        info->group = group;
        for (int k = 0; k < 4; ++k)
            info->values[k] = static_cast<uint16_t>(Low32(v[k]));
        // The first record with a key wins. A duplicate is destroyed by hand, as it was built in
        // place, and its slot goes back to the pool.
        if (!map.emplace(cORBImageInfoKey{group, instance}, info).second) {
            info->~cORBImageInfo();
            pool.GiveBack(info);
        }
    }
    return true;
}
