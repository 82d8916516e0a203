#pragma once
// cBatchConversion: re-renders a set of the editor's buildings into one
// sprite file of building descriptions, each with its sprite set of four
// views at four zoom scales, and carries chosen descriptions (with their
// sprite sets) over from the file's previous version.
//
// The previous file is never lost: it is copied to the backup, the new file
// is written beside it under a temporary name and renamed over it only when
// complete, and the backup is removed only after that succeeded. Each of
// the two is a file the run made new and knows by what it is: renamed or
// removed only while its name is still that file, so that whatever another
// program puts under the name stays. The old set is read from the copy as
// it was written.
//
// Progress goes to message-box command objects of kBatchProgressClass
// (begin: 0, 0, total, ""; position: 1, position; end: 2); without such a
// class nothing is shown.

#include <cstdint>
#include <vector>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "resources/store/res_key.h"

class cBuildingFile;
class cConversionComponent;
class cKXDBSegment;
class cRenderContext;

inline constexpr KXCLSID kBatchProgressClass{0x035EE501};
// Below the data folder.
inline constexpr const char* kBatchBackupPath = "Res\\DV\\RenderedBuildingsBackup.IXF";
// Records are copied in pieces of this many bytes.
inline constexpr uint32_t kRecordCopyPiece = 6144;

class cBatchConversion {
public:
    // keepTextures 1: the image library keeps its textures between
    // buildings and the display presents its frame at the end; 0: textures
    // are released after each building and the component shuts down at
    // the end.
    cBatchConversion(cConversionComponent& component, bool keepTextures, uint32_t modeFlag);
    cBatchConversion(const cBatchConversion&) = delete;
    cBatchConversion& operator=(const cBatchConversion&) = delete;
    virtual ~cBatchConversion() = default;

    // buildings: null entries are skipped; kept: keepCount description keys
    // of the previous file.
    bool Run(const cWQStringInterface& target, uint32_t buildingCount, const char* const* buildings,
             uint32_t keptCount, const cKXResKey* kept);

    // One building's sprite set and description into file; false when it
    // could not be loaded or its records not written.
    virtual bool RenderBuildingToSet(cBuildingFile* file, const cWQStringInterface* path);

    // The whole record under sourceKey into a new record under targetKey;
    // false (nothing stored) when either could not be had or any piece did
    // not move.
    static bool CopyRecord(cKXDBSegment* source, const cKXResKey& sourceKey, cKXDBSegment* target,
                           const cKXResKey& targetKey);

    // The backup's path for the current data folder.
    static cWQString BackupPath();

private:
    void ReportBegin(uint32_t total);
    void ReportPosition(uint32_t position);
    void ReportEnd();
    void RenderAll(cBuildingFile* set, const std::vector<cWQString> (&lists)[6]);
    void CopyKept(cBuildingFile* from, cBuildingFile* to, uint32_t keptCount, const cKXResKey* kept);

    cConversionComponent& mComponent;
    bool mKeepTextures;
    uint32_t mModeFlag;
    cRenderContext* mContext = nullptr;  // only while rendering
    uint32_t mPosition = 0;
    bool mBegun = false;
};
