#pragma once
// cKXGraphicsDirector: the graphics module's director. It makes buffers,
// sprite images, the blend utility and the pixel-format helper by class id,
// and holds the display module's director as its child.

#include "foundation/com/com_director.h"

inline constexpr uint32_t kKXGraphicsDirectorID = 0x246B917A;

class cKXGraphicsDirector : public cKXCOMDirector {
public:
    cKXGraphicsDirector();
    uint32_t GetDirectorID() override { return kKXGraphicsDirectorID; }
};

// The one director, made on the first call.
cKXGraphicsDirector* GetGraphicsDirector();

// The factories it registers that are its own: a new pixel buffer and a new
// sprite image, each as its cKXBuffer view; null when memory runs out.
cKXInterface* KXCreateBuffer();
cKXInterface* KXCreateRLEImageBuffer();
