// Exports the entry, but it gives no director.
class cKXCOMDirector;

extern "C" __attribute__((visibility("default"))) cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return nullptr;
}
