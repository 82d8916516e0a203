#pragma once
// The sample's six user-interface files: which interface picture goes into
// which file under which key. The pictures are drawn in the frame layouts
// the controls cut them by, by the sources named below.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/sample/drawing.h"

struct SampleGameFileCounts;

// The interface files, paths below the game folder.
const std::vector<std::string>& SampleInterfaceFilePaths();

// The interface pictures written (the construct editor's screens' among
// them): group, instance and size.
struct SampleInterfaceImage {
    uint32_t group;
    uint32_t instance;
    int32_t width;
    int32_t height;
};
const std::vector<SampleInterfaceImage>& SampleInterfaceImages();
// The pixels of one of them as written: 0xRRGGBB, top row first, the colour
// key 0xFF00FF where it is see-through; empty when none has that key.
std::vector<uint32_t> SampleInterfacePixels(uint32_t group, uint32_t instance);

namespace sample {

struct ImagePlan {
    uint32_t group;
    uint32_t instance;
    const char* file;  // the interface file below the game folder
    Picture (*draw)();
};

// The framework's controls and dialogs.
inline constexpr uint32_t kInterfaceImageGroup = 0x82B9B75B;
inline constexpr const char kDialogFile[] = "Res/UI/Shared/DLG.ixf";
inline constexpr const char kControlsFile[] = "42DEC7D2_KestrixCtrls.ixf";
inline constexpr const char kSystemFile[] = "Res/UI/Shared/SYS.ixf";
// The editor's screens, in the file of the game's main screens.
inline constexpr uint32_t kScreenImageGroup = 0x6410B233;
inline constexpr const char kMainFile[] = "Res/UI/Shared/MAIN.ixf";
// The construct editor's tab panel and construct view.
inline constexpr uint32_t kConstructImageGroup = 0xC41602B3;
inline constexpr const char kEditorFile[] = "02F78C6D_MainUI.ixf";

// Each picture source's share of the pictures, in the order they are
// written: control_pictures.cpp, screen_pictures.cpp,
// construct_view_pictures.cpp and tab_panel_pictures.cpp.
std::span<const ImagePlan> ControlImages();
std::span<const ImagePlan> ScreenImages();
std::span<const ImagePlan> ConstructViewImages();
std::span<const ImagePlan> TabPanelImages();

// Writes the interface files below root; needs a display for the pixel
// buffers the pictures are stored from.
bool WriteInterfaceFiles(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

}  // namespace sample
