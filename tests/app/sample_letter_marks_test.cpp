// The marks of the sample sheets' accented letters, set apart on small
// sheets drawn here by hand: a mark that touches its letter's body moves a
// row at a time until a blank row parts them, where the line has the rows;
// a mark already apart, one the line has no row for and one grown from its
// letter stay where they are, and the letter, the mark's shape and every
// glyph record stay as drawn.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/letter_marks.h"

namespace {

constexpr int32_t kCell = 8;
constexpr int32_t kLine = 14;  // the glyph's last row stays blank

using Rows = std::vector<std::string>;

// A glyph's rows of ink ('#') from its top; rows not given are blank.
Rows Glyph(const Rows& inked)
{
    Rows rows(size_t(kLine), std::string(size_t(kCell), '.'));
    for (size_t y = 0; y < inked.size(); ++y)
        rows[y] = inked[y];
    return rows;
}

// A sheet of two glyphs side by side, the base letter first.
sample::IndexSheet SheetOf(uint8_t base, const Rows& baseRows, uint8_t marked, const Rows& markedRows)
{
    sample::IndexSheet sheet;
    sheet.width = 2 * kCell;
    sheet.height = kLine;
    sheet.index.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    sheet.glyphs.resize(256);
    const auto draw = [&](uint8_t code, const Rows& rows, int32_t left) {
        for (int32_t y = 0; y < kLine; ++y)
            for (int32_t x = 0; x < kCell; ++x)
                if (rows[size_t(y)][size_t(x)] == '#')
                    sheet.index[size_t(y) * size_t(sheet.width) + size_t(left + x)] = 1;
        sheet.glyphs[code] = {left, 0, left + kCell, kLine, kCell + 1};
    };
    draw(base, baseRows, 0);
    draw(marked, markedRows, kCell);
    return sheet;
}

Rows RowsOf(const sample::IndexSheet& sheet, uint8_t code)
{
    const cKXGlyphRecord& g = sheet.glyphs[code];
    Rows rows;
    for (int32_t y = g.top; y < g.bottom; ++y) {
        std::string row;
        for (int32_t x = g.left; x < g.right; ++x)
            row += sheet.At(x, y) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::string Picture(const Rows& rows)
{
    std::string out = "\n";
    for (const std::string& row : rows)
        out += row + "\n";
    return out;
}

// c and e of rows 4 to 8, a of the same rows.
const Rows kC = Glyph({"........", "........", "........", "........", ".####...", "#.......", "#.......", "#.......",
                       ".####..."});
const Rows kE = Glyph({"........", "........", "........", "........", ".###....", "#...#...", "#####...", "#.......",
                       ".###...."});
const Rows kA = Glyph({"........", "........", "........", "........", ".###....", "....#...", ".####...", "#...#...",
                       ".####..."});

Rows With(Rows rows, const std::vector<std::pair<int32_t, std::string>>& more)
{
    for (const auto& [y, row] : more)
        rows[size_t(y)] = row;
    return rows;
}

TEST(SampleLetterMarks, AMarkTouchingItsLetterIsSetARowApart)
{
    struct Case {
        const char* what;
        uint32_t codePage;
        uint8_t base, marked;
        Rows baseRows, before, after;
    };
    const Case cases[] = {
        // ç of 1252, its cedilla on the row right below the c.
        {"a cedilla touching", 1252, 'c', 0xE7, kC, With(kC, {{9, "...#...."}, {10, "..##...."}}),
         With(kC, {{10, "...#...."}, {11, "..##...."}})},
        // Ç, a cedilla of one row touching the C.
        {"a capital's cedilla touching", 1252, 'C', 0xC7, kC, With(kC, {{9, "..#....."}}), With(kC, {{10, "..#....."}})},
        // é, its acute on the row right above the e.
        {"an acute touching", 1252, 'e', 0xE9, kE, With(kE, {{2, "...#...."}, {3, "..#....."}}),
         With(kE, {{1, "...#...."}, {2, "..#....."}})},
        // Already a blank row apart.
        {"a cedilla apart", 1252, 'c', 0xE7, kC, With(kC, {{10, "...#...."}, {11, "..##...."}}),
         With(kC, {{10, "...#...."}, {11, "..##...."}})},
        // Moved down, it would reach the glyph's last row.
        {"a cedilla with no row to go to", 1252, 'c', 0xE7, kC,
         With(kC, {{9, "...#...."}, {10, "...#...."}, {11, "...#...."}, {12, "..##...."}}),
         With(kC, {{9, "...#...."}, {10, "...#...."}, {11, "...#...."}, {12, "..##...."}})},
        // ą of 1250, its ogonek grown from the a's right foot.
        {"an ogonek grown from its letter", 1250, 'a', 0xB9, kA,
         With(kA, {{8, ".#####.."}, {9, ".....#.."}, {10, ".....##."}}),
         With(kA, {{8, ".#####.."}, {9, ".....#.."}, {10, ".....##."}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sample::IndexSheet sheet = SheetOf(c.base, c.baseRows, c.marked, c.before);
        const std::vector<cKXGlyphRecord> records = sheet.glyphs;
        sample::SetMarksApart(sheet, c.codePage);
        EXPECT_EQ(RowsOf(sheet, c.marked), c.after) << Picture(RowsOf(sheet, c.marked));
        EXPECT_EQ(RowsOf(sheet, c.base), c.baseRows);
        for (size_t code = 0; code < records.size(); ++code) {
            const cKXGlyphRecord& was = records[code];
            const cKXGlyphRecord& is = sheet.glyphs[code];
            EXPECT_TRUE(was.left == is.left && was.top == is.top && was.right == is.right && was.bottom == is.bottom &&
                        was.advance == is.advance)
                << "glyph record " << code;
        }
    }
}

}  // namespace
