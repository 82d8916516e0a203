/*
 * Gathers what a conversion needs around one converter core and runs conversions with it. The
 * constructor registers the buffer classes, settles on a game folder, makes it the working
 * directory and starts the core on it. Convert can then be called repeatedly, since it removes the
 * previous plug-in folder first.
 */
#include "bench/support/conversion_setup.h"

#include <filesystem>

#include "foundation/com/com_director.h"
#include "graphics/display/graphics_director.h"
#include "graphics/sprites/rle_image.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"

cKXPixelFormat* cBenchDisplay::GetPixelFormat(cKXPixelFormat* out)
{
    *out = cKXPixelFormat(kKXPixelFormat565);
    return out;
}

// Packs in the same 565 layout that GetPixelFormat reports; the two must be changed together.
bool cBenchDisplay::RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b)
{
    return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
}

cConversionSetup::cConversionSetup(const std::string& hostFolder) : mFolder("conversion")
{
    KXBufferStaticSetup(&mDriver);
    GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
    GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
    GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
    mDisplay.AddRef();
    std::string error;
    if (hostFolder.empty()) {
        // The folder's .DAT path names it; the folder is its parent.
        std::string dat;
        plat::MapPath(mFolder.Path().Std(), &dat);
        mHost = std::filesystem::path(dat).parent_path().string();
    } else {
        mHost = hostFolder;
    }
    std::filesystem::current_path(mHost);
    plat::InvalidatePathCache();
    // A named folder counts as ready without a look inside; for a temporary one the writes stop at
    // the first that fails.
    mReady = !hostFolder.empty() || (WriteSampleInstallation(mHost, &error) && WriteSampleBuildings(mHost, &error) &&
                                     WriteDenseSampleBuilding(mHost, &error));
    mCore.GameFolder() = cWQString(plat::HostToWindowsPath(mHost) + "\\");
    mCore.Init();
    mBuilding = BuildingPath(SampleBuildingList().back().file);
}

// The core is shut down before its COM library is forgotten. mFolder is the first member and so
// destroyed last, after the core that worked in it.
cConversionSetup::~cConversionSetup()
{
    mCore.Shutdown();
    GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
}

std::string cConversionSetup::BuildingPath(const std::string& file) const
{
    return plat::HostToWindowsPath(mHost + "/Buildings/" + file);
}

void cConversionSetup::RemovePlugin() const
{
    std::error_code ec;
    std::filesystem::remove_all(mHost + "/Plugin", ec);
}

bool cConversionSetup::Convert(const std::string& building)
{
    RemovePlugin();
    return mCore.WritePlugin(cWQString(building), cWQString("Bench Tower"), cWQString("t")) == kPluginWritten;
}
