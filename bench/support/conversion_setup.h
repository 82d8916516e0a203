#pragma once
// A converter core on a memory display, converting into a game folder: one
// the caller names (already holding the sample installation and its
// buildings), or a temporary one it writes itself. The building converted
// by default is the list's largest, class 5 textured.

#include <string>

#include "bench/support/bench_folder.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_library.h"
#include "graphics/display/display_system.h"
#include "tests/support/test_display_driver.h"

class cBenchDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override;
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override;
};

class cConversionSetup {
public:
    // An empty host folder: a temporary one with the sample installation,
    // its buildings and the dense building written into it.
    explicit cConversionSetup(const std::string& hostFolder = std::string());
    ~cConversionSetup();
    cConversionSetup(const cConversionSetup&) = delete;
    cConversionSetup& operator=(const cConversionSetup&) = delete;

    const std::string& Host() const { return mHost; }
    // The Windows path of a building in the folder's Buildings.
    std::string BuildingPath(const std::string& file) const;
    void RemovePlugin() const;
    // One conversion of the building (a Windows path) into the plug-in
    // folder, removed first.
    bool Convert(const std::string& building);

    BenchFolder mFolder;
    std::string mHost;
    travonel_test::cTestDisplayDriver mDriver;
    cKXCOMLibrary mLibrary;
    cBenchDisplay mDisplay;
    cConverterCore mCore{&mDisplay};
    std::string mBuilding;  // the largest of the list
    bool mReady = false;
};
