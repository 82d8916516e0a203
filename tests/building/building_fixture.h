#pragma once
// Building files built straight from the formats, so the readers are tested
// against bytes our writers did not make: records as little-endian fields,
// pictures packed as literal-only LZ streams (0x10FB, 3-byte big-endian
// size, runs of 0xE0 + n / 4 - 1 with n literals, a stop code 0xFC + the
// last 0 to 3), inside an indexed .DAT (tests/resources/dat_fixture.h).

#include <cstdint>
#include <string>

#include "tests/resources/dat_fixture.h"

namespace travonel_test {

class cFieldBytes {
public:
    cFieldBytes& U8(uint8_t v)
    {
        mBytes.push_back(static_cast<char>(v));
        return *this;
    }
    cFieldBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    cFieldBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    cFieldBytes& F32(float v)
    {
        uint32_t bits;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, 4);
        return U32(bits);
    }
    cFieldBytes& Key(uint32_t type, uint32_t group, uint32_t instance) { return U32(type).U32(group).U32(instance); }
    cFieldBytes& Raw(const std::string& bytes)
    {
        mBytes += bytes;
        return *this;
    }
    // u32 length and the characters.
    cFieldBytes& Str(const std::string& text) { return U32(static_cast<uint32_t>(text.size())).Raw(text); }
    // u8 length and the characters.
    cFieldBytes& ShortStr(const std::string& text) { return U8(static_cast<uint8_t>(text.size())).Raw(text); }
    const std::string& Bytes() const { return mBytes; }
    operator std::string() const { return mBytes; }

private:
    std::string mBytes;
};

inline std::string LiteralLZStream(const std::string& data)
{
    std::string out = {'\x10', '\xFB', static_cast<char>(data.size() >> 16), static_cast<char>(data.size() >> 8),
                       static_cast<char>(data.size())};
    size_t at = 0;
    while (data.size() - at > 3) {
        const size_t run = std::min<size_t>((data.size() - at) / 4 * 4, 112);
        out.push_back(static_cast<char>(0xE0 + run / 4 - 1));
        out += data.substr(at, run);
        at += run;
    }
    out.push_back(static_cast<char>(0xFC + (data.size() - at)));
    out += data.substr(at);
    return out;
}

// The compressor's block: u32 total size (stream + 4) and the stream.
inline std::string CompressorBlock(const std::string& data)
{
    const std::string stream = LiteralLZStream(data);
    return cFieldBytes().U32(static_cast<uint32_t>(stream.size() + 4)).Raw(stream);
}

// An editor image record of rows of 2- or 4-byte pixels.
inline std::string EditorImageRecord(uint8_t marker, uint16_t width, uint16_t height, const std::string& pixels)
{
    return cFieldBytes()
        .U8(marker)
        .U8(marker == 0xF0 ? 7 : 14)
        .U16(width)
        .U16(height)
        .Raw(CompressorBlock(pixels));
}

// A custom-texture record; version 10 adds the kind at the end, older
// versions carry it in the top byte of idWord.
inline std::string CustomTextureRecord(uint8_t version, const int32_t rects[8], uint32_t idWord, uint32_t flags,
                                       float height, float width, const std::string& name, uint32_t group,
                                       uint32_t instance, uint32_t kind)
{
    cFieldBytes b;
    b.U8(version);
    for (int i = 0; i < 8; ++i)
        b.U32(static_cast<uint32_t>(rects[i]));
    b.U32(idWord).U32(flags).F32(height).F32(width).F32(1.0f / height).F32(1.0f / width).Str(name);
    b.Key(0xE3F87B10, group, instance);
    if (version >= 10)
        b.U32(kind);
    return b;
}

}  // namespace travonel_test
