// Key-map records: the line rules table-driven, the order Enumerate reports
// in, and the loader's directions.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "resources/kinds/keymap_resource.h"
#include "tests/resources/memory_record.h"

using travonel_test::cMemoryRecord;

namespace {

// One key binding as reported by the map. The comparison covers all members, so whole lists can be
// compared in order.
struct Binding {
    uint32_t modifiers, key;
    std::array<uint32_t, 4> values;
    bool operator==(const Binding&) const = default;
};

class cSink : public cKXKeyBindingSink {
public:
    bool AddBinding(uint32_t modifiers, uint32_t virtualKey, const uint32_t* values) override
    {
        // The four values are copied out of the pointer, so the list does not depend on it after
        // the call. The later tests collect several bindings although each call answers false.
        got.push_back({modifiers, virtualKey, {values[0], values[1], values[2], values[3]}});
        return false;  // not looked at
    }
    std::vector<Binding> got;
};

// Parses the text and returns the bindings in the order Enumerate reports them. Parse has to
// succeed even for faulty text, since bad lines are skipped and not reported. The map lives on the
// stack; the reference taken here is never released, so its count cannot fall to 0 while it is in
// use.
std::vector<Binding> ParseText(const std::string& text)
{
    cKXKeyMapResource map;
    map.AddRef();
    cMemoryRecord record(std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_TRUE(map.Parse(&record));
    cSink sink;
    EXPECT_TRUE(map.Enumerate(&sink));
    return sink.got;
}

TEST(KeyMapResource, LineRules)
{
    // The numbers before the equals sign are control, alt, shift and key, so "0 0 1 65" is shift
    // with key 65. The four after it are the values.
    const Binding shiftA{kKXKeyMapShift, 65, {1, 2, 3, 4}};
    struct Case {
        const char* name;
        std::string text;
        std::vector<Binding> bindings;
    };
    // Only a carriage return ends a line; line feeds are dropped. In the long-line case the 4
    // before the line feed and the 0 after it therefore join to 40, and what follows the eighth
    // number is ignored. A value too large for 32 bits stops at 0xFFFFFFFF, and -1 wraps to the
    // same number. The binary case passes an explicit length of 5, because the string starts with
    // a zero byte and would otherwise be empty.
    const std::vector<Case> cases = {
        {"shift with key 65", "0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"no blanks needed", "0 0 1 65=1 2 3 4\r", {shiftA}},
        {"blanks and line feeds anywhere", "\n  0\t0 1 65 =\n 1 2 3 4  \r\n", {shiftA}},
        {"control and alt", "1 1 0 13 = 7 0 0 4294967295\r", {{kKXKeyMapControl | kKXKeyMapAlt, 13, {7, 0, 0, 0xFFFFFFFF}}}},
        {"key 256 skipped, later lines read", "0 0 0 256 = 1 1 1 1\r0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"modifier 2 skipped", "2 0 0 65 = 1 1 1 1\r0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"seven numbers skipped", "0 0 1 65 = 1 2 3\r0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"no equals sign skipped", "0 0 1 65 1 2 3 4\r0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"words skipped", "# comment\r0 0 1 65 = 1 2 3 4\r", {shiftA}},
        {"empty line ends the map", "0 0 1 65 = 1 2 3 4\r\r0 0 0 66 = 1 1 1 1\r", {shiftA}},
        {"blank line ends the map", "  \t\r0 0 1 65 = 1 2 3 4\r", {}},
        {"last line without carriage return lost", "0 0 1 65 = 1 2 3 4", {}},
        {"line feeds alone make one line", "0 0 1 65 = 1 2 3 4\n0 0 0 66 = 1 1 1 1\n", {}},
        {"one long line with a final carriage return", "0 0 1 65 = 1 2 3 4\n0 0 0 66 = 1 1 1 1\r",
         {{kKXKeyMapShift, 65, {1, 2, 3, 40}}}},
        {"first line for a binding wins", "0 0 1 65 = 1 2 3 4\r0 0 1 65 = 9 9 9 9\r", {shiftA}},
        {"huge value saturates", "0 0 1 65 = 99999999999 2 3 4\r", {{kKXKeyMapShift, 65, {0xFFFFFFFF, 2, 3, 4}}}},
        {"minus wraps", "0 0 1 65 = -1 2 3 4\r", {{kKXKeyMapShift, 65, {0xFFFFFFFF, 2, 3, 4}}}},
        {"empty record", "", {}},
        {"binary bytes", std::string("\0\xFF\x80=\r", 5) + "0 0 1 65 = 1 2 3 4\r", {shiftA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseText(c.text), c.bindings);
    }
}

TEST(KeyMapResource, EnumeratesByKeyThenModifiers)
{
    // The lines are given out of order on purpose. Shift counts as 1, control with shift as 3 and
    // alt as 4, so the four bindings of key 65 come as 0, 1, 3, 4 and key 66 follows last.
    const std::vector<Binding> got = ParseText(
        "0 0 0 66 = 1 0 0 0\r1 0 1 65 = 2 0 0 0\r0 0 0 65 = 3 0 0 0\r0 1 0 65 = 4 0 0 0\r0 0 1 65 = 5 0 0 0\r");
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (const Binding& b : got)
        order.emplace_back(b.key, b.modifiers);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{65, 0}, {65, 1}, {65, 3}, {65, 4}, {66, 0}};
    EXPECT_EQ(order, expected);
}

TEST(KeyMapLoader, LoadsButNeverSaves)
{
    cKXKeyMapLoader loader;
    loader.AddRef();
    // Starts as a non-null value, so the check below proves that a refused type clears the
    // pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(loader.CreateResourceObject(kKXResTypeKeyMap + 1, kKXIIDKeyMap, &out));
    EXPECT_EQ(out, nullptr);
    cKXKeyMap* map = nullptr;
    ASSERT_TRUE(loader.CreateResourceObject(kKXResTypeKeyMap, kKXIIDKeyMap, reinterpret_cast<void**>(&map)));
    cKXResource* resource = nullptr;
    ASSERT_TRUE(KXQuery(map, kKXIIDResource, &resource));
    EXPECT_EQ(resource->GetRefCount(), 2u);  // one count for both parts
    const std::string text = "0 0 1 65 = 1 2 3 4\r";
    cMemoryRecord record(std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_TRUE(loader.DoReadResource(resource, &record));
    // The binding is counted through the key-map part although it was read through the resource
    // part: both belong to one object.
    EXPECT_EQ(static_cast<cKXKeyMapResource*>(map)->GetCount(), 1u);
    cMemoryRecord written;
    // Writing is refused and must leave the record without a single byte.
    EXPECT_FALSE(loader.DoWriteResource(resource, &written));
    EXPECT_TRUE(written.mBytes.empty());
    EXPECT_FALSE(loader.ReservedCall7(0));
    // The two references, one from creation and one from the query, are given back separately.
    resource->Release();
    map->Release();
}

}  // namespace
