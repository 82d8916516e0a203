// Operations of the building list and the save flow not written yet; each
// answers as if nothing could be done.
#include "app/converter_controller.h"

bool cConverterController::ScanBuildingFolder(cKXWin*, cKXFont*) { return false; }
bool cConverterController::LoadFolderEntries(cKXWin*) { return false; }
bool cConverterController::OnComboSelect(cKXWin*) { return false; }
bool cConverterController::OpenListEntry(cKXWin*, bool) { return false; }
bool cConverterController::OnListSelect(cKXWin*) { return false; }
bool cConverterController::OnListActivate(cKXWin*, uint32_t) { return false; }
uint32_t cConverterController::KindOfExtension(cWQString&) { return 0; }
bool cConverterController::ExtensionOfKind(uint32_t, cWQString*) { return false; }
bool cConverterController::OnButtonClick(cKXWin*, uint32_t) { return false; }
bool cConverterController::SaveAsLandmark() { return false; }
cWQString cConverterController::ShowConversionError(uint32_t) { return cWQString(); }
