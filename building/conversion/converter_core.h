#pragma once
// cConverterCore: the one object through which the application turns a
// building file into a landmark plug-in: the landmark's folder in the
// game's "Plugin\" folder, the .DAT with the occupant record, the two
// string records and the sprite set, and last the .PIN beside it.
//
// WritePlugin's result codes:
//   0 both files written
//   1 a refused landmark name; the building's info or model unreadable (an
//     info record cut short or of a plot size class other than 1 to 5, a
//     model record the reader skips); the occupant record or the sprites
//     not written (a view that failed too)
//   2 the landmark's .DAT exists already (also one another program makes
//     while the conversion runs), or its name is another entry's:
//     one it reaches only by that entry's alias, one several entries answer,
//     or one that is no folder (nothing touched)
//   3 the string records not written
//   4 the .DAT or the landmark's folder cannot be created
//   5 the landmark's .PIN exists already
//   9 the building is not the file the caller showed (nothing touched)
//  10 another program changed the landmark's files while they were
//     written: the .DAT or the .PIN under the landmark's name is not the
//     file this run wrote, or the landmark's folder this run made is no
//     longer where its name is (what that program put there is kept)
// The .DAT and the .PIN are made new, in the landmark's folder as this run
// holds it: what is there is never written. Success is reported only when
// the landmark's names still reach the two files this run wrote. After any
// failure the core removes what this run created, known by what it is,
// never by a name another program may have taken meanwhile.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "building/conversion/conversion_job.h"
#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "platform/fs/held_folders.h"

class cBlockModel;
class cBuildingInfo;
class cConversionComponent;
class cImageLibrary;
class cKXBuffer;
class cKXDBSegment;
class cKXDisplaySystem;
class cKXImageFile;
class cSpriteSegmentFile;
struct SpriteSetTable;
struct ViewSpriteResult;

inline constexpr int kPluginWritten = 0;
inline constexpr int kPluginFailed = 1;
inline constexpr int kPluginDatExists = 2;
inline constexpr int kPluginStringsFailed = 3;
inline constexpr int kPluginDatNotCreated = 4;
inline constexpr int kPluginPinExists = 5;
// Not the building the caller showed (WritePlugin with a shown file): it
// shows the building again and asks once more. No text of its own.
inline constexpr int kPluginBuildingChanged = 9;
inline constexpr int kPluginFilesChanged = 10;

// Longest landmark name, in bytes.
inline constexpr uint32_t kLandmarkNameMaxBytes = 64;
// The characters the refused-name message lists, in its order.
inline constexpr std::string_view kLandmarkRefusedChars = "<>\":|?*\\/";
// The further characters a landmark name may not hold (with the control
// characters): they have meanings in the .PIN's INI lines.
inline constexpr std::string_view kLandmarkOtherRefusedChars = "%=[];";

// Why a landmark name cannot be used, in the order the checks run.
enum class eLandmarkNameFault : uint8_t {
    kNone,
    kEmpty,
    kRefusedCharacter,  // one of kLandmarkRefusedChars, or a lead byte without its trail byte
    kOtherCharacter,    // one of kLandmarkOtherRefusedChars or a control character
    kNoCharacter,       // a byte that is no character of the code page
    kTooLong,           // more than kLandmarkNameMaxBytes
    kEdge,              // a blank or a dot at either end ("." and ".." among them)
    kDeviceName,        // a device of the game's file system: CON, NUL, COM1, CONIN$ ... alone or before a dot
    kUnshownCharacter,  // a character the text fields do not show as itself (KXFindUnshownChar)
};

// A name that can become a folder and file name under "Plugin\" and a key
// of the .PIN, every character of it shown as it is saved: not empty, none
// of the characters above, only characters the code page converts to host
// text, at most 64 bytes, no blank or dot at either end, no device name
// (IsDeviceName), and only characters the text fields show as themselves
// (the rule by which they take typed characters). Characters are those of the code page
// (the game's, the process code page, when none is given): in a double-byte
// page the byte after a lead byte belongs to its character, and a lead byte
// without one is refused as a refused character.
eLandmarkNameFault CheckLandmarkName(const cWQStringInterface& name);
eLandmarkNameFault CheckLandmarkName(const cWQStringInterface& name, uint32_t codePage);
bool IsValidLandmarkName(const cWQStringInterface& name);
// True when the game's file system takes the name for a device rather than
// a file or folder: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 or
// LPT1 to LPT9 (the digit also the page's superscript one, two or three),
// in any letter case, alone or before a dot, with blanks before the dot.
bool IsDeviceName(std::string_view name, uint32_t codePage);

// Renders the four views of a freshly loaded model (at the rotation it was
// saved with) into views[0..3]. False when any view failed.
class cPluginSpriteRenderer {
public:
    virtual ~cPluginSpriteRenderer() = default;
    virtual bool RenderViews(cConversionComponent* component, cBlockModel* model, ViewSpriteResult* views) = 0;
};

// The sixteen images and placements of four rendered views in the order
// of a sprite set (zoom x 4 + view, zoom 0 the 1/16 scale); references
// are not added.
void FillSpriteTable(ViewSpriteResult* views, SpriteSetTable* table);

// What one WritePlugin made on disk: removing it after a failure touches
// only the files and the folder it made, known by what they are (through
// the folder it holds), never what was there before or what another
// program put under their names.
struct PluginOutputRecord {
    cWQString pluginFolder;        // gameFolder + "Plugin"
    cWQString folder;              // the landmark folder, when this run made it
    std::vector<cWQString> files;  // files this run created
    // The landmark folder as this run holds it (made or found), and the
    // names of the files it made there.
    plat::HeldFolder held = plat::kNoHeldFolder;
    std::vector<std::string> fileNames;
};

class cConverterCore {
public:
    // display: where the component and the sprite file make their pictures;
    // null is the framework's display system.
    explicit cConverterCore(cKXDisplaySystem* display = nullptr);
    virtual ~cConverterCore();
    cConverterCore(const cConverterCore&) = delete;
    cConverterCore& operator=(const cConverterCore&) = delete;

    // Creates the component and the application's empty model; false when
    // done already (once per core).
    virtual bool Init();
    // Releases both; false when Init never ran. Init may then run again.
    virtual bool Shutdown();

    cBlockModel* GetModel() const { return mModel; }
    cConversionComponent* GetComponent() const { return mComponent; }

    // Whether the file is a building whose info record can be read.
    bool ReadBuildingInfo(const cWQStringInterface& path);
    // The info's texts, numbers and plot size class and the stored preview
    // (one reference); false, *preview null and the rest untouched, when the
    // preview cannot be read or there is no component. identity (may be
    // null): the file read, for WritePlugin's shown file.
    bool GetBuildingSummary(const cWQString& path, cWQString* text1, cWQString* text2, cWQString* text3,
                            uint32_t* numberA, uint32_t* numberB, cKXBuffer** preview, uint32_t* plotSize,
                            plat::FileIdentity* identity = nullptr);
    // The whole conversion; the result code above. The building's file is
    // read once, and every record of the landmark made from that reading;
    // a file written while it is read is unreadable (1).
    int WritePlugin(const cWQStringInterface& path, const cWQStringInterface& name, const cWQStringInterface& text);
    // The same for the building the caller shows: shown is the identity of
    // the file its preview was read from. Another file, or one written
    // since or while it is read, is kPluginBuildingChanged, with nothing
    // written.
    int WritePlugin(const cWQStringInterface& path, const cWQStringInterface& name, const cWQStringInterface& text,
                    const plat::FileIdentity* shown);

    bool AssignPluginIds(ConversionJob& job);
    // The sprites of the model read for the job (its reference taken over
    // and let go before the views are drawn, from a drawing copy).
    bool WriteSprites(ConversionJob& job, cKXCounted<cBlockModel> model, cKXDBSegment* segment,
                      cSpriteSegmentFile* file);
    bool WritePinFile(cWQString path, const ConversionJob& job);

    // Removes what the last WritePlugin created (files, then its folder when
    // this run made it and it is empty), each only while its name is still
    // the entry made, and forgets it; the application's clean-up after a
    // failure. True when nothing recorded is left.
    bool RemoveCreatedOutput();
    const PluginOutputRecord& GetOutputRecord() const { return mOutput; }

    // gameFolder ends with a backslash.
    cWQString& GameFolder() { return mGameFolder; }
    const cWQString& GetOutputBase() const { return mOutputBase; }
    // The host's reason (an errno value) for the first write it refused in
    // the last WritePlugin that failed; 0 when none did or it succeeded.
    int GetHostRefusal() const { return mHostRefusal; }
    bool IsReady() const { return mReady; }

    // The millisecond clock that seeds the instance id and the time-based
    // unique id of the group; the framework's by default.
    void SetIdSources(std::function<uint32_t()> milliseconds, std::function<uint32_t()> uniqueID);
    // Null: the render context over a construct view (the default).
    void SetSpriteRenderer(cPluginSpriteRenderer* renderer) { mRenderer = renderer; }

private:
    // Makes the landmark's folder or finds it, and holds it. False when it
    // cannot be made; *taken, when the folder made was taken from its name
    // before it was held.
    bool MakeLandmarkFolder(const cWQString& folder, bool* taken);
    void RecordCreatedFile(const cWQString& path, std::string_view name);
    // Lets go of the held folder and forgets the record.
    void ForgetOutput();

    bool mReady = false;
    cWQString mOutputBase;
    cWQString mGameFolder;
    cBlockModel* mModel = nullptr;                // one reference
    cConversionComponent* mComponent = nullptr;   // one reference
    cKXDisplaySystem* mDisplay;                   // not counted
    PluginOutputRecord mOutput;
    std::function<uint32_t()> mMilliseconds;
    std::function<uint32_t()> mUniqueID;
    cPluginSpriteRenderer* mRenderer = nullptr;   // not owned
    int mHostRefusal = 0;
};

// The ids of a plug-in from one draw R of the seeded generator and the
// group's unique id: instance, sprite group and name instance R, text
// instance R + 1 (wrapping), both string groups the group.
void AssignPluginIdsFrom(ConversionJob& job, uint32_t groupID, uint32_t draw);

// The program's one core, built before main runs.
cConverterCore& GetConverterCore();
// The core's component (no reference), null before Init.
cConversionComponent* GetConversionComponent();
// The same under the name the editor's windows use.
inline cConversionComponent* GetConversionComponentGlobal()
{
    return GetConversionComponent();
}
// The component's image library, image-file component and current model;
// null when there is no component.
cImageLibrary* GetImageLibrary();
cKXImageFile* GetImageFileComponent();
cBlockModel* GetCurrentModel();
