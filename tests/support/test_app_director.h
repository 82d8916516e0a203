#pragma once
// The program's own COM director in test programs.

#include "foundation/com/com_director.h"

inline constexpr uint32_t kTestAppDirectorID = 0x7E570001;

class cTestAppCOMDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return kTestAppDirectorID; }
};
