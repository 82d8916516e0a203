#pragma once
// cConverterCOMDirector: the program's own director. It makes the handler
// dialog and the image-file component by class id; the program's
// GetAppCOMDirector answers it.

#include "foundation/com/com_director.h"

inline constexpr uint32_t kConverterDirectorID = 0x1A917252;

class cConverterCOMDirector : public cKXCOMDirector {
public:
    cConverterCOMDirector();
    uint32_t GetDirectorID() override { return kConverterDirectorID; }
};

// The one instance, made on the first call and destroyed at exit.
cConverterCOMDirector* GetConverterCOMDirector();
