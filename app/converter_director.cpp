#include "app/converter_director.h"

#include "app/handler_dialog.h"
#include "codecs/image_file.h"

cConverterCOMDirector::cConverterCOMDirector()
{
    AddClass(kCLSIDHandlerDialog, &CreateHandlerDialog, 0);
    AddClass(kKXCLSIDImageFile, &CreateImageFileObject, 0);
}

cConverterCOMDirector* GetConverterCOMDirector()
{
    // A function-local static: made once, even before the framework starts,
    // and destroyed when the process ends.
    static cConverterCOMDirector director;
    return &director;
}
