#include "resources/resource_module.h"

#include <algorithm>
#include <new>

#include "foundation/com/com_library.h"
#include "foundation/compression/compressor.h"
#include "foundation/com/framework.h"
#include "resources/store/db_segment_directory.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/db_segment_packed.h"
#include "resources/store/db_segment_qiff.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/store/lzo_compressor.h"
#include "resources/kinds/palette_resource.h"
#include "resources/store/res_key_list.h"
#include "resources/resource_manager.h"
#include "resources/serial_loader.h"
#include "resources/kinds/string_resource.h"
#include "resources/kinds/token_resource.h"

namespace {

// A new T as its Face, the base the COM library asks for the wanted id; null
// when memory runs out.
template <class T, class Face>
cKXInterface* Make()
{
    T* object = new (std::nothrow) T();
    return object != nullptr ? static_cast<Face*>(object) : nullptr;
}

}  // namespace

cKXResourceModule::cKXResourceModule()
{
    AddClass(kKXCLSIDDBSegmentQIFF, &Make<cKXDBSegmentQIFF, cKXDBSegment>, 0);
    AddClass(kKXCLSIDDBSegmentIndexedFile, &Make<cKXDBSegmentIndexedFile, cKXDBSegment>, 0);
    AddClass(kKXCLSIDResKeyList, &Make<cKXResKeyList, cKXMainInterface>, 0);
    AddClass(kKXCLSIDDBSegmentDirectory, &KXCreateDBSegmentDirectory, 0);
    AddClass(kKXCLSIDStringLoader, &KXCreateStringLoader, 0);
    AddClass(kKXCLSIDDBSegmentPacked, &Make<cKXDBSegmentPacked, cKXDBSegment>, 0);
    AddClass(kKXCLSIDResourceManager, &Make<cKXResourceManager, cKXSystem>, 0);
    AddClass(kWQCLSIDCompressor, &Make<cWQCompressor, cWQCompressor>, 0);
    AddClass(kKXCLSIDLZOCompressor, &KXCreateLZOCompressor, 0);
    AddClass(kKXCLSIDTokenLoader, &Make<cKXTokenLoader, cKXMainInterface>, 0);
    AddClass(kKXCLSIDPaletteLoader, &Make<cKXPaletteLoader, cKXMainInterface>, 0);
    AddClass(kKXCLSIDKeyMapLoader, &Make<cKXKeyMapLoader, cKXMainInterface>, 0);
    AddClass(kKXCLSIDSerialLoader, &Make<cKXSerialLoader, cKXMainInterface>, 0);
}

cKXResourceModule::~cKXResourceModule()
{
    DeleteReleasedManagers();
}

void cKXResourceModule::DeleteReleasedManagers()
{
    std::erase_if(mManagers, [](cKXResourceManager* manager) {
        if (manager->GetRefCount() != 0)
            return false;
        delete manager;
        return true;
    });
}

bool cKXResourceModule::InitModule(cKXCOMLibrary* library)
{
    // A manager of an earlier framework in this process is gone from it now.
    DeleteReleasedManagers();
    cKXSystemInterface* face = nullptr;
    if (library == nullptr || !library->GetClassObject(kKXCLSIDResourceManager, kKXIIDSystem, reinterpret_cast<void**>(&face)))
        return true;
    // What 0x6c gives need not be the cKXSystem the framework takes.
    cKXSystem* system = dynamic_cast<cKXSystem*>(face);
    cKXFrameWork* framework = library->GetFrameWork();
    if (system != nullptr && framework != nullptr)
        framework->AddSystem(system);
    // A manager made here (not by another module) is ours to free.
    if (cKXResourceManager* manager = dynamic_cast<cKXResourceManager*>(face))
        mManagers.push_back(manager);
    face->Release();
    // Refused by the framework (one is there already): nothing holds it.
    DeleteReleasedManagers();
    return true;
}

cKXResourceModule2::cKXResourceModule2()
{
    AddClass(kKXCLSIDImageBufferLoader, &KXCreateImageBufferLoader, 0);
}

cKXResourceModule* GetResourceModule()
{
    static cKXResourceModule module;
    return &module;
}

cKXResourceModule2* GetResourceModule2()
{
    static cKXResourceModule2 module;
    return &module;
}
