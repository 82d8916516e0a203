/*
 * Hands out one director, built on the first call, through both functions.
 */
#include "tests/support/test_app_director.h"

cKXCOMDirector* GetAppCOMDirector()
{
    static cTestAppCOMDirector director;
    return &director;
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}
