/*
 * Turns font descriptions held in memory into the bytes of the two file formats. A test fills a
 * sheet or a bitmap font, sizing its byte stores before inking pixels, and then passes it to the
 * matching writer. Numbers go out low byte first through shifts, so the result doesn't depend on
 * the host's byte order. The writers copy the stores as they are and don't check them against the
 * size fields, so a test can also write a file whose parts disagree.
 */
#include "tests/support/font_files.h"

namespace travonel_test {

namespace {

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutI32(std::string& out, int32_t v)
{
    Put32(out, static_cast<uint32_t>(v));
}

// Rows are padded to whole bytes and the leftmost pixel is the high bit. With width 12 a row takes
// 2 bytes, so (9, 1) at offset 0 sets 0x40 in byte 3. A position past the end of the store is
// ignored.
void InkBit(std::vector<uint8_t>& store, size_t offset, int32_t width, int32_t x, int32_t y)
{
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    const size_t at = offset + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8;
    if (at < store.size())
        store[at] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

}  // namespace

// The pixels vector must already cover the sheet, as nothing is resized or checked here.
void cSheetFile::SetPixel16(int32_t x, int32_t y, uint16_t value)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 2;
    pixels[at] = static_cast<uint8_t>(value);
    pixels[at + 1] = static_cast<uint8_t>(value >> 8);
}

void cSheetFile::SetIndex(int32_t x, int32_t y, uint8_t index)
{
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = index;
}

// Order matters: 16 header bytes, the pixels, the 512-byte colour table for kind 1 only, then 256
// glyph records of 20 bytes.
std::string WriteGlyphSheetFile(const cSheetFile& file)
{
    std::string out;
    Put32(out, file.word0);
    PutI32(out, file.width);
    PutI32(out, file.height);
    Put32(out, file.kind);
    out.append(reinterpret_cast<const char*>(file.pixels.data()), file.pixels.size());
    if (file.kind == 1) {
        for (uint16_t entry : file.palette) {
            out.push_back(static_cast<char>(entry & 0xFF));
            out.push_back(static_cast<char>(entry >> 8));
        }
    }
    for (const cSheetGlyph& g : file.glyphs) {
        PutI32(out, g.left);
        PutI32(out, g.top);
        PutI32(out, g.right);
        PutI32(out, g.bottom);
        PutI32(out, g.advance);
    }
    return out;
}

cSheetFile MakeCellSheet(int32_t cellWidth, int32_t cellHeight, int32_t advance, uint16_t key, uint16_t ink,
                         bool (*inked)(uint32_t c, int32_t x, int32_t y))
{
    cSheetFile sheet;
    sheet.width = cellWidth * 16;
    sheet.height = cellHeight * 16;
    sheet.kind = 2;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height) * 2, 0);
    for (uint32_t c = 0; c < 256; ++c) {
        const int32_t left = static_cast<int32_t>(c % 16) * cellWidth;
        const int32_t top = static_cast<int32_t>(c / 16) * cellHeight;
        // Right and bottom are exclusive: with 8 x 12 cells, glyph 65 lies in column 1, row 4 and
        // gets 8, 48, 16, 60.
        sheet.glyphs[c] = {left, top, left + cellWidth, top + cellHeight, advance};
        for (int32_t y = 0; y < cellHeight; ++y) {
            // The callback sees coordinates within the cell; a null one leaves the whole sheet in
            // the key colour.
            for (int32_t x = 0; x < cellWidth; ++x)
                sheet.SetPixel16(left + x, top + y, inked != nullptr && inked(c, x, y) ? ink : key);
        }
    }
    return sheet;
}

// Call after setting the sizes and before inking; calling it again wipes the ink.
void cBitmapFontFile::Allocate()
{
    singles.assign(256 * static_cast<size_t>(singleSize), 0);
    doubles.assign(static_cast<size_t>(doubleCount) * static_cast<size_t>(doubleSize), 0);
}

void cBitmapFontFile::InkSingle(uint32_t code, int32_t x, int32_t y)
{
    InkBit(singles, static_cast<size_t>(code) * static_cast<size_t>(singleSize), singleWidth, x, y);
}

void cBitmapFontFile::InkDouble(uint32_t index, int32_t x, int32_t y)
{
    InkBit(doubles, static_cast<size_t>(index) * static_cast<size_t>(doubleSize), doubleWidth, x, y);
}

// The glyph stores come first and the 14 four-byte fields last, so the fields are the file's final
// 56 bytes.
std::string WriteBitmapFontFile(const cBitmapFontFile& file)
{
    std::string out(reinterpret_cast<const char*>(file.singles.data()), file.singles.size());
    out.append(reinterpret_cast<const char*>(file.doubles.data()), file.doubles.size());
    Put32(out, file.word0);
    Put32(out, file.codePage);
    Put32(out, file.present);
    for (int32_t v : {file.singleWidth, file.singleHeight, file.singleSpacing, file.doubleWidth, file.doubleHeight,
                      file.doubleSpacing, file.singleSize, file.doubleSize, file.doubleCount, file.topRows,
                      file.bottomRows})
        PutI32(out, v);
    return out;
}

}  // namespace travonel_test
