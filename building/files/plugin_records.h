#pragma once
// The records of a landmark plug-in that describe it to the game: the
// occupant record (a binary token record) and the two string records of its
// name and second text, and the .PIN key file written beside the .DAT.
// The converter core's WriteOccupantRecord, WriteStringRecords and
// WritePinFile are these.

#include <cstdint>
#include <string_view>

#include "building/conversion/conversion_job.h"
#include "foundation/text/string_object.h"
#include "platform/fs/held_folders.h"
#include "resources/store/res_key.h"

class cKXDBSegment;

inline constexpr uint32_t kOccupantRecordType = 0x207EDC0E;
inline constexpr uint32_t kPluginStringType = 0x2026960B;  // kKXResTypeString
inline constexpr uint32_t kPluginSpriteSetType = 0x6300;

inline cKXResKey OccupantRecordKey(const ConversionJob& job)
{
    return {kOccupantRecordType, job.groupID, job.instanceID};
}

// Writes the twelve properties as one "TKB1" token record. False when the
// record cannot be opened or any part of it cannot be written or committed;
// a record that failed half-way is dropped, not stored.
bool WriteOccupantRecord(const ConversionJob& job, cKXDBSegment* segment);

// The name, then the second text, each as a u32 length and its bytes. False
// on the first record that cannot be opened, written or committed (a name
// record already stored stays).
bool WriteStringRecords(const ConversionJob& job, cKXDBSegment* segment);

// The key file of eleven CR LF lines. False, the file untouched, when it
// exists already; false, and no file left behind, when any write fails.
bool WritePinFile(const cWQString& path, const ConversionJob& job);
// The same under the name in a held folder: made new through the folder
// (never an entry that is there), and after a failed write only the file
// made here is removed, never one another program has put under the name.
bool WritePinFile(plat::HeldFolder folder, std::string_view name, const ConversionJob& job);

// Whether an entry of the path's name is there: a file or a folder, or a
// link, also one whose target is missing. What is there is not this run's.
bool PluginEntryExists(const cWQString& path);
