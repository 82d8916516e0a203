/*
 * Registers the graphics module's factories by class id in the director's constructor and hands
 * out the single director through GetGraphicsDirector.
 */
#include "graphics/display/graphics_director.h"

#include <new>

#include "graphics/blend/blend_util.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format_helper.h"
#include "graphics/sprites/rle_image.h"

cKXInterface* KXCreateBuffer()
{
    // The nothrow form turns an allocation failure into a null return, so no exception leaves the
    // factory.
    cKXBufferW95* buffer = new (std::nothrow) cKXBufferW95();
    return buffer != nullptr ? static_cast<cKXBuffer*>(buffer) : nullptr;
}

cKXInterface* KXCreateRLEImageBuffer()
{
    cKXRLEImage* image = new (std::nothrow) cKXRLEImage();
    return image != nullptr ? static_cast<cKXBuffer*>(image) : nullptr;
}

cKXGraphicsDirector::cKXGraphicsDirector()
{
    AddDirector(KXGetDisplayCOMDirector());
    AddClass(kKXCLSIDBuffer, &KXCreateBuffer, 0);
    AddClass(kKXCLSIDRLEImage, &KXCreateRLEImageBuffer, 0);
    AddClass(kKXCLSIDBlendUtil, &KXCreateBlendUtil, 0);
    AddClass(kKXCLSIDPixelFormatHelper, &KXCreatePixelFormatHelper, 0);
}

cKXGraphicsDirector* GetGraphicsDirector()
{
    // The language runs this initialisation once, even if threads race here; callers must not
    // delete the result.
    static cKXGraphicsDirector director;
    return &director;
}
