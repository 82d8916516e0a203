#include "tools/sample/part_library.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/imavex.h"
#include "platform/fs/file_system.h"
#include "tools/sample/files.h"

namespace {

// A picture as 0xAARRGGBB values, top row first.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t& At(int32_t x, int32_t y) { return argb[size_t(y) * width + x]; }
};

constexpr uint32_t kMagenta = 0xFFFF00FF;

// A small fixed generator, so pictures are the same everywhere.
struct Lcg {
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r & 255) << 16 | (g & 255) << 8 | (b & 255); }

uint32_t Shade(uint32_t c, int32_t d)
{
    auto ch = [&](int shift) {
        const int32_t v = static_cast<int32_t>((c >> shift) & 255) + d;
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    return (c & 0xFF000000u) | ch(16) << 16 | ch(8) << 8 | ch(0);
}

Picture Bricks(int index)
{
    Picture p{64, 64, std::vector<uint32_t>(64 * 64)};
    Lcg rng{static_cast<uint32_t>(1000 + index)};
    const uint32_t base = Rgb(150 + index * 7 % 80, 60 + index * 13 % 60, 40 + index * 5 % 40);
    const uint32_t mortar = Rgb(200, 195, 185);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const int32_t row = y / 8;
            const int32_t offset = row % 2 == 0 ? 0 : 8;
            const bool joint = y % 8 == 7 || (x + offset) % 16 == 15;
            p.At(x, y) = joint ? mortar : Shade(base, static_cast<int32_t>(rng.Next() % 21) - 10);
        }
    return p;
}

Picture Roof(int index)
{
    Picture p{64, 64, std::vector<uint32_t>(64 * 64)};
    const uint32_t base = Rgb(90 + index * 11 % 100, 40 + index * 3 % 40, 30 + index * 17 % 60);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool ridge = (x + y) % 8 == 0 || y % 16 == 15;
            p.At(x, y) = ridge ? Shade(base, -40) : Shade(base, (y % 16) * 2);
        }
    return p;
}

Picture Ground(int index)
{
    Picture p{32, 32, std::vector<uint32_t>(32 * 32)};
    Lcg rng{static_cast<uint32_t>(7 + index)};
    const uint32_t base = index % 2 == 0 ? Rgb(80, 120 + index % 40, 60) : Rgb(120, 110, 100 + index % 30);
    for (uint32_t& c : p.argb)
        c = Shade(base, static_cast<int32_t>(rng.Next() % 31) - 15);
    return p;
}

// A window or door on a transparent background: alpha 0 for Targa files,
// magenta (the key the library gives BMP files) for BMP files.
Picture Detail(int index, bool alpha)
{
    Picture p{32, 64, std::vector<uint32_t>(32 * 64, alpha ? 0x00000000u : kMagenta)};
    const uint32_t frame = Rgb(60 + index * 9 % 120, 60, 50);
    const uint32_t glass = Rgb(120, 160, 200 + index % 50);
    const int32_t top = index % 2 == 0 ? 8 : 20;
    for (int32_t y = top; y < 60; ++y)
        for (int32_t x = 4; x < 28; ++x) {
            const bool edge = x < 7 || x > 24 || y < top + 3 || y > 56 || x == 15 || x == 16;
            p.At(x, y) = edge ? frame : glass;
        }
    return p;
}

// The span of every prop's region in blocks, as its list gives it (width,
// depth, height): a column of three blocks, which the 64 x 64 picture
// covers once. The renderer lays the picture across the span round the
// middle block and repeats it beyond its edges, so a wider or taller span
// would show pieces of the prop again around it.
constexpr char kPropSpan[] = "1,1,3";

// A prop: a round shape on a transparent background; with alpha for Targa
// files (soft edge), magenta for BMP files. The picture is a square of a
// power of two: the library reads every picture into such a square, and
// what a BMP file leaves of it is not its key colour, so it would count as
// opaque and widen the prop's opaque box to the whole square. The shape
// stays within the middle 32 columns, the width of a one-block span.
Picture Prop(int index, bool alpha)
{
    constexpr int32_t side = 64;
    Picture p{side, side, std::vector<uint32_t>(side * side, alpha ? 0x00000000u : kMagenta)};
    const uint32_t colour = Rgb(40 + index * 37 % 200, 80 + index * 23 % 160, 30 + index * 53 % 200);
    const int32_t cx = 32, cy = 28, r = 8 + index % 6;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r)
                p.At(x, y) = Shade(colour, -(d2 * 40) / (r * r));
            else if (alpha && d2 <= (r + 2) * (r + 2))
                p.At(x, y) = (colour & 0x00FFFFFFu) | 0x80000000u;
            if (x >= cx - 2 && x <= cx + 2 && y > cy && y < cy + 26)
                p.At(x, y) = Rgb(90, 60, 30);
        }
    return p;
}

// A 24-bit BMP or a 32-bit Targa with alpha, through the codec rows.
bool WritePicture(const std::filesystem::path& path, const Picture& picture, std::string* error)
{
    const bool targa = path.extension() == ".tga";
    ImavexInfo info{};
    info.size = kImavexInfoSize;
    info.version = 200;
    info.hundred = 100;
    info.width = picture.width;
    info.height = picture.height;
    info.fileDepth = targa ? 32 : 24;
    info.depth = 32;
    info.redBits = info.greenBits = info.blueBits = 8;
    info.alphaBits = targa ? 8 : 0;
    std::vector<uint8_t> pixels;
    pixels.reserve(picture.argb.size() * 4);
    for (uint32_t c : picture.argb)
        for (int shift = 0; shift < 32; shift += 8)
            pixels.push_back(static_cast<uint8_t>(c >> shift));
    const std::string name = plat::HostToWindowsPath(path.string());
    const ImavexCodec& row = ImavexCodecRow(targa ? kImavexCodecTga : kImavexCodecBmp);
    ImavexStream* stream = ImavexStreamOpenWrite(name.c_str());
    bool ok = false;
    if (stream != nullptr) {
        ImavexHandle* handle = nullptr;
        if (row.wopen(&handle, stream, name.c_str(), 1) != 0) {
            ok = row.write(handle, &info, pixels.data(), picture.width * 4) != 0;
            row.wclose(handle);
        }
        // Closing flushes: a failed close is a failed write.
        ok = ImavexStreamClose(stream) == 1 && ok;
    }
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}

// The pictures a layout sheet puts side by side, 32 pixels apart: the
// lists that show the sheets are 172 pixels wide, their items start 5 in
// and the scroll bar takes the last 16, which leaves room for four.
constexpr int kSheetColumns = 4;

struct FolderPlan {
    const char* path;  // below the game folder, '/' separated
    const char* stem;
    int count;
    enum Kind { kBricks, kRoof, kGround, kDetail, kProp, kNone } kind;
    bool props;
};

constexpr FolderPlan kFolders[] = {
    {"Res/DV/Paints/Ground", "ground", 20, FolderPlan::kGround, false},
    {"Res/DV/Paints/Roofs", "roof", 20, FolderPlan::kRoof, false},
    {"Res/DV/Paints/Walls", "brick", 48, FolderPlan::kBricks, false},
    {"Res/DV/Paints/Colors", "", 0, FolderPlan::kNone, false},
    {"Res/DV/Details/Contemporary", "window", 20, FolderPlan::kDetail, false},
    {"Res/DV/Details/Traditional", "door", 20, FolderPlan::kDetail, false},
    {"DVCustom/Paints", "mybrick", 4, FolderPlan::kBricks, false},
    {"DVCustom/Details", "mywindow", 4, FolderPlan::kDetail, false},
    {"Res/DV/Props/Architecture", "column", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Building Decoration", "awning", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Plaza and Street", "lamp", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Yard Objects", "bench", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Flora", "tree", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Industrial", "tank", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Rooftops", "vent", 20, FolderPlan::kProp, true},
    {"Res/DV/Props/Vehicles", "car", 20, FolderPlan::kProp, true},
    {"DVCustom/Props", "myprop", 4, FolderPlan::kProp, true},
};

// The colour file's keys with their values, in the editor's order.
constexpr const char* kColourLines[] = {
    "ConstructSelectedBlock=128,235,235,165", "ConstructRegBlock=128,165,174,235",
    "ConstructLeftPlane=128,213,235,253", "ConstructRightPlane=128,213,235,253",
    "ConstructFlatPlane=128,213,235,253", "ConstructLeftPlaneHandle=128,213,235,253",
    "ConstructRightPlaneHandle=128,213,235,253", "ConstructFlatPlaneHandle=128,213,235,253",
    "ConstructLeftPlaneHandleActive=128,213,235,253", "ConstructRightPlaneHandleActive=128,213,235,253",
    "ConstructFlatPlaneHandleActive=128,213,235,253", "ConstructFrameLineLeft=255,98,87,170",
    "ConstructFrameLineRight=255,168,114,118", "ConstructFrameLineBottom=255,60,160,63",
    "ConstructFaceOutline=255,235,235,165", "ConstructLeftGrid=255,191,191,191",
    "ConstructRightGrid=255,191,191,191", "ConstructBottomGrid=255,191,191,191",
    "ConstructIsoGrid=255,191,191,191", "ConstructLeftShadowOutline=255,174,50,42",
    "ConstructRightShadowOutline=255,58,50,162", "ConstructBottomShadowOutline=255,0,116,0",
    "ConstructShadow=255,150,150,150", "ConstructIsoVolumeEdge=255,135,135,135",
    "BackgroundFill=255,222,214,232", "SelectedHighlight=255,255,255,255",
    "ErasableHighlight=255,255,15,15", "PropsBackground=255,4,4,8", "PaletteBackground=0,0,0,0",
};
constexpr const char* kLightLines[] = {
    "ConstructNorth=144,144,144", "ConstructWest=80,80,80",     "ConstructSouth=144,144,144",
    "ConstructEast=80,80,80",     "ConstructTop=127,127,127",   "TextureNorth=255,240,215",
    "TextureWest=224,246,255",    "TextureSouth=224,246,255",   "TextureEast=255,240,215",
    "TextureTop=127,127,127",     "PreviewNorth=255,240,215",   "PreviewWest=224,246,255",
    "PreviewSouth=224,246,255",   "PreviewEast=255,240,215",    "PreviewTop=127,127,127",
};

std::string NumberedName(const char* stem, int i, const char* extension)
{
    return std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i) + extension;
}

}  // namespace

bool WriteSampleInstallation(const std::string& hostFolder, std::string* error, SampleInstallationCounts* counts)
{
    namespace fs = std::filesystem;
    SampleInstallationCounts local;
    SampleInstallationCounts& n = counts != nullptr ? *counts : local;
    n = SampleInstallationCounts();
    const fs::path root(hostFolder);
    for (const FolderPlan& plan : kFolders) {
        const fs::path folder = root / plan.path;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            *error = "cannot make " + folder.string();
            return false;
        }
        std::string met, plt;
        for (int i = 0; i < plan.count; ++i) {
            // Alternate BMP and Targa; every fourth picture of a folder in a
            // sub-folder, as the editor's own sets are grouped.
            const bool targa = i % 2 == 1;
            const std::string name = NumberedName(plan.stem, i, targa ? ".tga" : ".bmp");
            const fs::path sub = i % 4 == 3 ? folder / "Set" : folder;
            fs::create_directories(sub, ec);
            Picture picture;
            switch (plan.kind) {
            case FolderPlan::kBricks: picture = Bricks(i); break;
            case FolderPlan::kRoof: picture = Roof(i); break;
            case FolderPlan::kGround: picture = Ground(i); break;
            case FolderPlan::kDetail: picture = Detail(i, targa); break;
            case FolderPlan::kProp: picture = Prop(i, targa); break;
            case FolderPlan::kNone: break;
            }
            if (!WritePicture(sub / name, picture, error))
                return false;
            ++n.pictures;
            if (plan.props) {
                // The prop and three further pictures of its folder.
                const auto other = [&](int k) {
                    const int j = (i + k) % plan.count;
                    return "\"" + NumberedName(plan.stem, j, j % 2 == 1 ? ".tga" : ".bmp") + "\"";
                };
                // Its numbers: the span a region of it takes.
                met += std::string(kPropSpan) + ":\"" + name + "\"," + other(1) + "," + other(2) + "," + other(3) +
                       "\r\n";
            } else {
                // Four side by side, each below the one four before it:
                // the pictures touch, none overlaps another, and a row
                // stays clear of the list's scroll bar.
                const int rows = plan.kind == FolderPlan::kDetail ? 4 : 2;
                plt += std::to_string(i % kSheetColumns * 2) + "," + std::to_string(i / kSheetColumns * rows) + "=\"" +
                       name + "\"\r\n";
            }
        }
        const std::string sheet = std::string(plan.stem).empty() ? "" : std::string(plan.stem) + "s";
        if (!met.empty()) {
            if (!sample::WriteText(folder / (sheet + ".met"), met, error))
                return false;
            ++n.sheets;
        }
        if (!plt.empty()) {
            if (!sample::WriteText(folder / (sheet + ".plt"), plt, error))
                return false;
            ++n.sheets;
        }
    }
    std::string ini = "[Colors]\r\n";
    for (const char* line : kColourLines)
        ini += std::string(line) + "\r\n";
    ini += "\r\n[Lights]\r\n";
    for (const char* line : kLightLines)
        ini += std::string(line) + "\r\n";
    return sample::WriteText(root / "Res/DV/DVXConfig.INI", ini, error);
}
