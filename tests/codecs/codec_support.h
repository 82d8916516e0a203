#pragma once
// Shared by the codec tests: hand-built BMP and Targa files (laid out here
// field by field, independently of the writers), decoding bytes through a
// codec row over a memory stream, and encoding through a codec row into
// bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/imavex.h"
#include "foundation/files/byte_order.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {

using cBytes = std::vector<uint8_t>;

inline void Put16(cBytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(cBytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Append(cBytes& b, const cBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A BMP file: file header, a header of headerSize bytes (masks inside it
// from 52 bytes on, behind it for a 40-byte header), palette bytes and data.
struct cBmpFile {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // red, green, blue[, alpha]
    cBytes palette;
    cBytes data;
    int64_t dataOffset = -1;  // -1: right behind the palette

    cBytes Build() const
    {
        cBytes header;
        if (headerSize == 12) {
            Put32(header, 12);
            Put16(header, static_cast<uint32_t>(width));
            Put16(header, static_cast<uint32_t>(height));
            Put16(header, 1);
            Put16(header, bits);
        } else {
            Put32(header, headerSize);
            Put32(header, static_cast<uint32_t>(width));
            Put32(header, static_cast<uint32_t>(height));
            Put16(header, 1);
            Put16(header, bits);
            Put32(header, compression);
            Put32(header, static_cast<uint32_t>(data.size()));
            Put32(header, 0);
            Put32(header, 0);
            Put32(header, colorsUsed);
            Put32(header, 0);
            if (headerSize >= 52)
                for (uint32_t m : masks)
                    Put32(header, m);
            header.resize(headerSize, 0);
            if (headerSize == 40)
                for (uint32_t m : masks)
                    Put32(header, m);
        }
        const uint32_t offset = static_cast<uint32_t>(14 + header.size() + palette.size());
        cBytes file = {'B', 'M'};
        Put32(file, static_cast<uint32_t>(offset + data.size()));
        Put32(file, 0);
        Put32(file, dataOffset >= 0 ? static_cast<uint32_t>(dataOffset) : offset);
        Append(file, header);
        Append(file, palette);
        Append(file, data);
        return file;
    }
};

// A Targa file: the 18-byte header, the identification field, the colour
// map bytes and the pixel data.
struct cTgaFile {
    uint8_t mapType = 0;
    uint8_t imageType = 2;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    std::string id;
    cBytes map;
    cBytes data;

    cBytes Build() const
    {
        cBytes file = {static_cast<uint8_t>(id.size()), mapType, imageType};
        Put16(file, mapFirst);
        Put16(file, mapLength);
        file.push_back(mapEntryBits);
        Put16(file, xOrigin);
        Put16(file, yOrigin);
        Put16(file, width);
        Put16(file, height);
        file.push_back(depth);
        file.push_back(descriptor);
        file.insert(file.end(), id.begin(), id.end());
        Append(file, map);
        Append(file, data);
        return file;
    }
};

// What a codec row made of some bytes.
struct cDecoded {
    bool infoRead = false;
    bool pixelsRead = false;
    ImavexInfo info{};
    cBytes pixels;  // top row first, width x depth / 8 bytes a row

    bool Ok() const { return infoRead && pixelsRead; }
};

inline cDecoded Decode(int32_t codec, const cBytes& bytes)
{
    cDecoded result;
    const ImavexCodec& row = ImavexCodecRow(codec);
    ImavexStream* stream = ImavexStreamOpenMemory(bytes.data(), bytes.size());
    if (stream == nullptr)
        return result;
    ImavexHandle* handle = nullptr;
    if (row.open(&handle, stream, "memory") != 0) {
        ImavexInfo* info = row.info(handle, 0);
        if (info != nullptr) {
            result.infoRead = true;
            std::memcpy(&result.info, info, sizeof(ImavexInfo));
            const int64_t size = ImavexPixelBlockSize(info->width, info->height, info->depth);
            if (size > 0) {
                result.pixels.assign(static_cast<size_t>(size), 0xEE);
                const int32_t stride = info->width * static_cast<int32_t>(info->depth / 8);
                result.pixelsRead = row.read(handle, info, result.pixels.data(), stride) != 0;
            }
            ifree(info);
        }
        row.close(handle);
    }
    ImavexStreamClose(stream);
    return result;
}

// A description for a writer: the constants, the size, depths and channels.
inline ImavexInfo MakeInfo(int32_t width, int32_t height, uint32_t fileDepth, uint32_t r = 8, uint32_t g = 8,
                           uint32_t b = 8, uint32_t a = 0)
{
    ImavexInfo info{};
    info.size = kImavexInfoSize;
    info.version = 200;
    info.hundred = 100;
    info.width = width;
    info.height = height;
    info.fileDepth = fileDepth;
    info.depth = fileDepth <= 8 ? 8 : 32;
    info.redBits = r, info.greenBits = g, info.blueBits = b, info.alphaBits = a;
    return info;
}

// Bytes a codec row writes for a description and pixels (top row first);
// empty when the write failed.
inline cBytes Encode(int32_t codec, ImavexInfo info, const cBytes& pixels)
{
    cTestTempFolder folder;
    const ImavexCodec& row = ImavexCodecRow(codec);
    ImavexStream* stream = ImavexStreamOpenWrite("encoded.out");
    if (stream == nullptr)
        return {};
    ImavexHandle* handle = nullptr;
    int32_t ok = 0;
    if (row.wopen(&handle, stream, "encoded.out", 1) != 0) {
        ok = row.write(handle, &info, pixels.data(), info.width * static_cast<int32_t>(info.depth / 8));
        row.wclose(handle);
    }
    ImavexStreamClose(stream);
    if (ok == 0)
        return {};
    const std::string text = folder.Read("encoded.out");
    return cBytes(text.begin(), text.end());
}

// Pixels B, G, R, A from a list of 0xAARRGGBB values.
inline cBytes Pixels32(const std::vector<uint32_t>& argb)
{
    cBytes out;
    for (uint32_t v : argb)
        Put32(out, v);
    return out;
}

}  // namespace travonel_test
