#pragma once
// The checks every converted landmark passes, read with the reader of
// dat_index.h written from the formats, not our readers: the .DAT's index
// and records (the occupant, its two strings, the sprite set and its
// sixteen sprites) and the .PIN's eleven lines. Texts are the bytes the
// files hold (the game's code page).

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/building/dat_index.h"

namespace travonel_test {

inline uint16_t Le16At(const std::string& s, size_t at)
{
    return KXLoadLE16(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
inline uint32_t Le32At(const std::string& s, size_t at)
{
    return KXLoadLE32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
inline std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    KXStoreLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

// The lines of a CR LF text; a last line without its CR LF is marked.
inline std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF>" + text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// What the checks read that callers compare across landmarks: the
// sprites' widths (zoom x 4 + view) and their images' bytes.
struct PluginSprites {
    uint32_t widths[16] = {};
    std::string images;
};

// The landmark of that name and second text, from the bytes of its .DAT
// and .PIN.
inline void ExpectCompletePlugin(const std::string& dat, const std::string& pinFile, const std::string& name,
                                 const std::string& text, PluginSprites* sprites = nullptr)
{
    const auto entries = ReadDatIndex(dat);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 36u);
    EXPECT_EQ((*entries)[0].offset, 0x5004u);
    for (size_t i = 1; i < entries->size(); ++i)
        EXPECT_EQ((*entries)[i].offset, (*entries)[i - 1].offset + (*entries)[i - 1].size) << i;
    EXPECT_EQ(dat.size(), size_t{entries->back().offset} + entries->back().size);

    // Occupant record, then the two strings of one group.
    const DatEntry& occupant = (*entries)[0];
    EXPECT_EQ(occupant.type, 0x207EDC0Eu);
    EXPECT_EQ(occupant.data.substr(0, 4), "TKB1");
    const uint32_t group = occupant.group, r = occupant.instance;
    // Whatever the token layout, its values stand in it as little-endian
    // words: the sprite set's key, the two strings' keys, the size 18000.
    const auto keyBytes = [](uint32_t type, uint32_t g, uint32_t i) { return Le32(type) + Le32(g) + Le32(i); };
    EXPECT_NE(occupant.data.find(keyBytes(0x6300, r, 0)), std::string::npos);
    EXPECT_NE(occupant.data.find(keyBytes(0x2026960B, group, r)), std::string::npos);
    EXPECT_NE(occupant.data.find(keyBytes(0x2026960B, group, r + 1)), std::string::npos);
    EXPECT_NE(occupant.data.find(Le32(18000)), std::string::npos);
    EXPECT_EQ((*entries)[1].type, 0x2026960Bu);
    EXPECT_EQ((*entries)[1].group, group);
    EXPECT_EQ((*entries)[1].instance, r);
    EXPECT_EQ(Le32At((*entries)[1].data, 0), name.size());
    EXPECT_EQ((*entries)[1].data.substr(4), name);
    EXPECT_EQ((*entries)[2].instance, r + 1);
    EXPECT_EQ((*entries)[2].data.substr(4), text);

    // The sprite set: its header, sixteen sprites and four extra
    // references to sprites 12 to 15.
    const DatEntry& set = (*entries)[3];
    EXPECT_EQ(set.type, 0x6300u);
    EXPECT_EQ(set.group, r);
    ASSERT_EQ(set.data.size(), 24u + 20u * 15u);
    EXPECT_EQ(set.data.substr(0, 4), "BIN\r");
    EXPECT_EQ(Le32At(set.data, 8), 0x7300u);
    EXPECT_EQ(Le16At(set.data, 22), 20u);
    for (uint32_t e = 0; e < 20; ++e) {
        const size_t at = 24 + e * 15;
        EXPECT_EQ(Le16At(set.data, at), e);
        EXPECT_EQ(Le32At(set.data, at + 2), r);
        EXPECT_EQ(Le32At(set.data, at + 6), set.instance * 32 + (e < 16 ? e : e - 4));
        EXPECT_EQ(static_cast<int8_t>(set.data[at + 10]), e < 16 ? 0 : 2);
    }

    // Each sprite: its info {0, y offset, w, h - y offset}, then the
    // image header and a compressor block of an LZ stream.
    PluginSprites local;
    PluginSprites& out = sprites != nullptr ? *sprites : local;
    out = PluginSprites();
    for (uint32_t n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const DatEntry& info = (*entries)[4 + 2 * n];
        const DatEntry& image = (*entries)[5 + 2 * n];
        ASSERT_EQ(info.type, 1u);
        ASSERT_EQ(image.type, 0u);
        EXPECT_EQ(info.instance, set.instance * 32 + n);
        ASSERT_EQ(info.data.size(), 8u);
        ASSERT_GE(image.data.size(), 16u + 4u + 5u);
        EXPECT_EQ(static_cast<uint8_t>(image.data[0]), 7u);
        EXPECT_EQ(static_cast<uint8_t>(image.data[1]), 1u);
        EXPECT_EQ(Le32At(image.data, 4), 0x00080000u);
        const uint32_t w = Le32At(image.data, 8), h = Le32At(image.data, 12);
        out.widths[n] = w;
        EXPECT_EQ(Le16At(info.data, 0), 0u);
        EXPECT_EQ(Le16At(info.data, 4), w);
        EXPECT_EQ(static_cast<int16_t>(Le16At(info.data, 6)), static_cast<int16_t>(h - Le16At(info.data, 2)));
        EXPECT_EQ(Le32At(image.data, 16), image.data.size() - 16);
        EXPECT_EQ(static_cast<uint8_t>(image.data[20]), 0x10u);
        EXPECT_EQ(static_cast<uint8_t>(image.data[21]), 0xFBu);
        out.images += image.data;
    }
    for (uint32_t view = 0; view < 4; ++view)
        for (uint32_t zoom = 1; zoom < 4; ++zoom)
            EXPECT_GT(out.widths[zoom * 4 + view], out.widths[(zoom - 1) * 4 + view]);

    // The key file: eleven CR LF lines.
    const std::vector<std::string> pin = CrLfLines(pinFile);
    ASSERT_EQ(pin.size(), 11u);
    std::ostringstream key;
    key << "0x207edc0e,0x" << std::hex << group << ",0x" << r << std::dec << " = " << static_cast<int32_t>(r) << " "
        << name;
    const std::vector<std::string> expected = {
        "[Admin]", "Enabled = ON", "", "[DBSegments]",
        "0x00000001 = 0x80C381D7;%PluginDirectory%" + name + "\\" + name + ".DAT", "", "[SpriteSegments]",
        name + " = addon-enabled", "", "[OccupantKeys]", key.str(),
    };
    EXPECT_EQ(pin, expected);
}

}  // namespace travonel_test
