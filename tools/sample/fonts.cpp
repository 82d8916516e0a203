#include "tools/sample/fonts.h"

#include <string_view>

#include "foundation/files/byte_order.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font_manager.h"
#include "graphics/text/scalable_font.h"
#include "platform/glyphs/glyphs.h"
#include "platform/locale/code_page.h"
#include "tools/sample/drawing.h"
#include "tools/sample/files.h"
#include "tools/sample/game_files.h"
#include "tools/sample/hebrew_points.h"
#include "tools/sample/kind_pictures.h"
#include "tools/sample/letter_marks.h"
#include "tools/sample/string_tables.h"

namespace sample {

namespace {

namespace fs = std::filesystem;

struct FontPlan {
    const char* file;
    int32_t face;  // 0 sans, 1 serif
    int32_t height;
    bool bold;
    uint32_t ink;  // the colour a font keeps when nobody recolours it
};
constexpr int32_t kSansFaceIndex = 0;
constexpr int32_t kSerifFaceIndex = 1;
const FontPlan kFonts[] = {
    {"system9.fbf", kSansFaceIndex, 12, false, Rgb(49, 54, 124)},
    {"main10.fbf", kSansFaceIndex, 13, false, Rgb(49, 54, 124)},
    {"Serif17.fbf", kSerifFaceIndex, 20, false, Rgb(49, 54, 124)},
    {"main9.fbf", kSansFaceIndex, 12, false, Rgb(49, 54, 124)},
    {"title9.fbf", kSansFaceIndex, 12, true, Rgb(49, 54, 124)},
    {"systemloadsave.fbf", kSansFaceIndex, 14, false, Rgb(49, 54, 124)},
    // Shown as it is: the captions' white.
    {"title12.fbf", kSansFaceIndex, 16, true, Rgb(255, 255, 255)},
};

bool CheckFace(const char* face, bool bold, std::string* error)
{
    plat::GlyphFaceFile file;
    if (plat::FindFaceFile(face, bold ? plat::kGlyphWeightBold : plat::kGlyphWeightNormal, false, file) &&
        file.family == face && file.bold == bold)
        return true;
    *error = std::string("the face \"") + face + (bold ? " Bold" : "") +
             "\" is not installed (scripts/setup installs it with fonts-liberation2)";
    return false;
}

// A font rasterised by the font code as a sheet of colour-table indices (0
// the key, 1 the ink), so the program can recolour it; the control
// characters are left blank; the accented letters of the code page it is
// drawn in get their marks set apart, the Hebrew points their pictures.
// The kind codes are left to the caller.
bool CutSheet(const FontPlan& plan, uint32_t codePage, IndexSheet& indexed)
{
    cKXScalableFont* font = new cKXScalableFont(plan.face, plan.height, plan.bold ? kKXFontBold : 0, 0);
    font->AddRef();
    bool ok = font->Init() && font->GetSheet() != nullptr && font->GetGlyphs() != nullptr;
    if (ok) {
        cKXBuffer* sheet = font->GetSheet();
        const int32_t w = indexed.width = int32_t(sheet->GetWidth());
        const int32_t h = indexed.height = int32_t(sheet->GetHeight());
        std::vector<uint8_t>& indices = indexed.index;
        indices.assign(size_t(w) * size_t(h), 0);
        ok = sheet->Lock(kKXLockPixels);
        if (ok) {
            const uint8_t* bits = static_cast<const uint8_t*>(sheet->GetBits());
            const uint32_t pitch = sheet->GetPitch();
            ok = bits != nullptr;
            for (int32_t y = 0; ok && y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    indices[size_t(y) * size_t(w) + size_t(x)] = KXLoadLE16(bits + size_t(y) * pitch + size_t(x) * 2) == 0;
            sheet->Unlock(kKXLockPixels);
        }
        const cKXGlyphRecord* glyphs = font->GetGlyphs();
        indexed.glyphs.assign(glyphs, glyphs + 256);
        for (uint32_t c = 0; ok && c < 0x20; ++c) {
            const cKXGlyphRecord& g = glyphs[c];
            for (int32_t y = g.top; y < g.bottom; ++y)
                for (int32_t x = g.left; x < g.right; ++x)
                    indices[size_t(y) * size_t(w) + size_t(x)] = 0;
        }
        if (ok) {
            SetMarksApart(indexed, codePage);
            plat::GlyphFaceFile face;
            if (plat::FindFaceFile(plan.face == kSerifFaceIndex ? kSampleSerifFace : kSampleSansFace,
                                   plan.bold ? plat::kGlyphWeightBold : plat::kGlyphWeightNormal, false, face))
                AddHebrewPoints(indexed, face.path, face.index, codePage);
        }
    }
    font->Release();
    return ok;
}

// The sheet file: header, indices, colour table, glyph records.
bool WriteSheetFile(const fs::path& path, const IndexSheet& indexed, uint32_t ink, std::string* error)
{
    std::vector<uint8_t> out;
    PutLE32(out, 0);
    PutLE32(out, uint32_t(indexed.width));
    PutLE32(out, uint32_t(indexed.height));
    PutLE32(out, kKXGlyphSheetIndexed);
    out.insert(out.end(), indexed.index.begin(), indexed.index.end());
    // Entry 0 the key; 1 to 15 the ink fading to the white of 16; the
    // rest white, the fixed white among them.
    PutLE16(out, To565(kMagenta));
    for (int32_t i = 0; i < 15; ++i)
        PutLE16(out, To565(Mix(ink, kWhite, i, 16)));
    for (int32_t i = 16; i < 256; ++i)
        PutLE16(out, To565(kWhite));
    for (const cKXGlyphRecord& g : indexed.glyphs) {
        for (int32_t v : {g.left, g.top, g.right, g.bottom, g.advance})
            PutLE32(out, uint32_t(v));
    }
    return WriteBytes(path, out, error);
}

bool WriteSheetFont(const fs::path& path, const FontPlan& plan, uint32_t codePage, std::string* error)
{
    IndexSheet indexed;
    if (!CutSheet(plan, codePage, indexed)) {
        *error = "cannot rasterise " + path.filename().string();
        return false;
    }
    AddKindPictures(indexed);
    return WriteSheetFile(path, indexed, plan.ink, error);
}

// Runs the work with the sample's faces and the code page set; the faces
// and the code page are put back as they were after: a running program
// keeps its own.
template <class Work>
bool WithSampleFaces(uint32_t codePage, std::string* error, Work&& work)
{
    if (!CheckFace(kSampleSansFace, false, error) || !CheckFace(kSampleSansFace, true, error) ||
        !CheckFace(kSampleSerifFace, false, error))
        return false;
    cKXFontManager* fonts = KXGetFontManager();
    if (fonts == nullptr) {
        *error = "no font manager to rasterise the fonts with";
        return false;
    }
    cWQString oldSans, oldSerif;
    const bool hadSans = fonts->GetFace(kSansFaceIndex, oldSans);
    const bool hadSerif = fonts->GetFace(kSerifFaceIndex, oldSerif);
    fonts->SetFace(kSansFaceIndex, cWQString(kSampleSansFace));
    fonts->SetFace(kSerifFaceIndex, cWQString(kSampleSerifFace));
    const uint32_t oldCodePage = plat::GetProcessCodePage();
    // The glyphs are the letters of the page, as the face fonts read it.
    plat::SetProcessCodePage(codePage);
    const bool ok = work();
    plat::SetProcessCodePage(oldCodePage);
    fonts->SetFace(kSansFaceIndex, hadSans ? oldSans : cWQString(""));
    fonts->SetFace(kSerifFaceIndex, hadSerif ? oldSerif : cWQString(""));
    return ok;
}

}  // namespace

bool WriteSheetFonts(const fs::path& folder, uint32_t codePage, int* written, std::string* error)
{
    return WithSampleFaces(codePage, error, [&] {
        for (const FontPlan& plan : kFonts) {
            if (!WriteSheetFont(folder / plan.file, plan, codePage, error))
                return false;
            if (written != nullptr)
                ++*written;
        }
        return true;
    });
}

bool WriteBesideSheetFont(const fs::path& path, int32_t baseline, std::string* error)
{
    const FontPlan* plan = nullptr;
    for (const FontPlan& p : kFonts)
        if (std::string_view(p.file) == kBesideSheetFont)
            plan = &p;
    if (plan == nullptr) {
        *error = std::string("no sheet font ") + kBesideSheetFont;
        return false;
    }
    return WithSampleFaces(kSampleEnglishCodePage, error, [&] {
        IndexSheet indexed;
        if (!CutSheet(*plan, kSampleEnglishCodePage, indexed)) {
            *error = "cannot rasterise " + path.filename().string();
            return false;
        }
        int32_t capitalTop = 0, ownBaseline = 0;
        CapitalRows(indexed, &capitalTop, &ownBaseline);
        LowerLine(indexed, baseline - ownBaseline);
        AddKindPictures(indexed, KindColours::kOnAnyRow);
        return WriteSheetFile(path, indexed, plan->ink, error);
    });
}

bool WriteFonts(const fs::path& root, SampleGameFileCounts& n, std::string* error)
{
    int written = 0;
    const bool ok = WriteSheetFonts(root / kTextFolder, kSampleEnglishCodePage, &written, error);
    n.fonts += written;
    return ok;
}

}  // namespace sample

using namespace sample;

const std::vector<std::string>& SampleFontPaths()
{
    static const std::vector<std::string> paths =
        Paths<FontPlan>(kFonts, [](const FontPlan& f) { return std::string(kTextFolder) + f.file; });
    return paths;
}
