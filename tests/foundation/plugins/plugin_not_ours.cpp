// A shared library without the director export.
extern "C" __attribute__((visibility("default"))) int SomethingElse()
{
    return 1;
}
