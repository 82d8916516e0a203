/*
 * Turns the text of a key-map record into bindings sorted by a packed key, and hands them to a
 * sink on request. The loader makes an empty resource, then reaches its key-map part through
 * QueryInterface to fill it. Parse cuts the record into lines, and ParseLine scans each into eight
 * numbers and stores the valid ones. Bindings already present are kept, so parsing a second record
 * adds to the first.
 */
#include "resources/kinds/keymap_resource.h"

#include <string>

#include "resources/store/db_record.h"

namespace {

// The blanks a blank of a scan format matches.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Scans "%u %u %u %u = %u %u %u %u" as the C library does: each number may
// follow blanks and carry a sign (a minus wraps modulo 2^32); a value too
// large for 32 bits becomes 0xFFFFFFFF. Answers the numbers scanned, or -1
// when the line ends before the first one.
int ScanBinding(std::string_view line, uint32_t (&values)[8])
{
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
    };
    for (int field = 0; field < 8; ++field) {
        // The equals sign stands between the fourth and fifth numbers; without it the scan stops
        // at 4.
        if (field == 4) {
            skipBlanks();
            if (at >= line.size() || line[at] != '=')
                return field;
            ++at;
        }
        skipBlanks();
        if (at >= line.size())
            return field == 0 ? -1 : field;
        bool negative = false;
        if (line[at] == '+' || line[at] == '-') {
            negative = line[at] == '-';
            ++at;
        }
        uint64_t value = 0;
        bool any = false, overflow = false;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            value = value * 10 + static_cast<uint64_t>(line[at] - '0');
            overflow = overflow || value > UINT32_MAX;
            // Pinning the value after an overflow keeps further digits from wrapping the 64-bit
            // sum.
            if (overflow)
                value = UINT32_MAX;
            any = true;
            ++at;
        }
        // No digit was found here: "1 0 x" answers 2.
        if (!any)
            return field;
        uint32_t v = overflow ? UINT32_MAX : static_cast<uint32_t>(value);
        // "-1" becomes 0xFFFFFFFF.
        values[field] = negative ? 0u - v : v;
    }
    // Text after the eighth number is not looked at.
    return 8;
}

// One line: false at the end of the data (a last line without its carriage
// return is lost).
bool ReadLine(cKXDBRecord* record, std::string& line)
{
    line.clear();
    for (;;) {
        char c;
        if (!record->Read(&c, 1))
            return false;
        // Line feeds are dropped wherever they stand, even inside a line.
        if (c == '\n')
            continue;
        if (c == '\r')
            return true;
        line += c;
    }
}

}  // namespace

bool cKXKeyMapResource::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDKeyMap) {
        *out = static_cast<cKXKeyMap*>(this);
        AddRef();
        return true;
    }
    return cKXResource::QueryInterface(iid, out);
}

uint32_t cKXKeyMapResource::AddRef() { return cKXResource::AddRef(); }

uint32_t cKXKeyMapResource::Release() { return cKXResource::Release(); }

bool cKXKeyMapResource::Enumerate(cKXKeyBindingSink* sink)
{
    if (sink == nullptr)
        return false;
    // The low half of the key holds the modifiers and the high half the virtual key. The sink's
    // answer is ignored, so a refusal does not stop the rest.
    for (const auto& [key, values] : mBindings)
        sink->AddBinding(key & 0xFFFF, key >> 16, values.data());
    return true;
}

bool cKXKeyMapResource::ParseLine(std::string_view line)
{
    uint32_t v[8] = {};
    const int scanned = ScanBinding(line, v);
    if (scanned < 0)
        return false;
    // The range checks keep the fields of the key apart. "1 0 1 65 = ..." is control, shift and
    // 0x41, giving 0x00410003.
    if (scanned == 8 && v[0] <= 1 && v[1] <= 1 && v[2] <= 1 && v[3] <= 255) {
        const uint32_t key = (v[0] != 0 ? kKXKeyMapControl : 0) | (v[1] != 0 ? kKXKeyMapAlt : 0) |
                             (v[2] != 0 ? kKXKeyMapShift : 0) | (v[3] << 16);
        // emplace leaves an existing entry alone, which is how the first line wins.
        mBindings.emplace(key, std::array<uint32_t, 4>{v[4], v[5], v[6], v[7]});
    }
    return true;
}

bool cKXKeyMapResource::Parse(cKXDBRecord* record)
{
    if (record == nullptr)
        return false;
    std::string line;
    // A blank line and the end of the data both end the loop, and both count as success.
    while (ReadLine(record, line)) {
        if (!ParseLine(line))
            break;
    }
    return true;
}

bool cKXKeyMapResource::Write(cKXDBRecord*) { return false; }

bool cKXKeyMapLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    *out = nullptr;
    if (type != kKXResTypeKeyMap)
        return false;
    auto* resource = new cKXKeyMapResource;
    // This reference holds the object during the query; after Release, the caller's reference from
    // out keeps it.
    resource->AddRef();
    const bool ok = resource->QueryInterface(iid, out);
    resource->Release();
    return ok;
}

bool cKXKeyMapLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXKeyMap* map = nullptr;
    // The query adds a reference, released once the call is done.
    if (!KXQuery(resource, kKXIIDKeyMap, &map))
        return false;
    const bool ok = map->Parse(record);
    map->Release();
    return ok;
}

bool cKXKeyMapLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXKeyMap* map = nullptr;
    if (!KXQuery(resource, kKXIIDKeyMap, &map))
        return false;
    const bool ok = map->Write(record);
    map->Release();
    return ok;
}
