#include "building/files/plugin_records.h"

#include <string>
#include <string_view>

#include "building/files/segment_record.h"
#include "foundation/files/directory.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "platform/locale/code_page.h"
#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"
#include "resources/kinds/token_resource.h"

namespace {

constexpr cKXTokenKey Prop(uint32_t id, KXTokenType type, uint16_t count)
{
    return {id, type, count};
}

bool SetOccupantProperties(cKXTokenResource& tokens, const ConversionJob& job)
{
    const uint32_t plotSize = job.info.LotSize();
    const uint32_t occupantSize = 18000;
    const uint32_t extent[3] = {plotSize, job.height, plotSize};
    const cKXResKey spriteSet{kPluginSpriteSetType, job.spriteGroup, job.spriteBase};
    const uint8_t kind = 0x33;
    const cKXResKey noKey110{0, 0, 0x110};
    const uint32_t zero = 0;
    const cKXResKey lookKey{0, 0, 0x22E4357E};
    const cKXResKey nameKey{kPluginStringType, job.nameGroup, job.nameInstance};
    const cKXResKey textKey{kPluginStringType, job.textGroup, job.textInstance};
    // Only element 0 of 0x72 is given; element 1 keeps the zero a new entry
    // starts with.
    const uint32_t flags72 = 0x50000;
    const uint32_t value73 = 0xE312750E;

    bool ok = tokens.SetU32(Prop(0x65, kKXTokenU32, 1), &occupantSize, 0);
    for (uint32_t i = 0; i < 3; ++i)
        ok = tokens.SetU32(Prop(0x66, kKXTokenU32, 3), &extent[i], i) && ok;
    ok = tokens.SetResKey(Prop(0x67, kKXTokenResKey, 1), &spriteSet, 0) && ok;
    ok = tokens.SetU8(Prop(0x6E, kKXTokenU8, 1), &kind, 0) && ok;
    ok = tokens.SetResKey(Prop(0x6F, kKXTokenResKey, 1), &noKey110, 0) && ok;
    ok = tokens.SetResKey(Prop(0x70, kKXTokenResKey, 1), &noKey110, 0) && ok;
    ok = tokens.SetU32(Prop(0x71, kKXTokenU32, 1), &zero, 0) && ok;
    ok = tokens.SetResKey(Prop(0x7B, kKXTokenResKey, 1), &lookKey, 0) && ok;
    ok = tokens.SetResKey(Prop(0x6D, kKXTokenResKey, 1), &nameKey, 0) && ok;
    ok = tokens.SetResKey(Prop(0x7C, kKXTokenResKey, 1), &textKey, 0) && ok;
    ok = tokens.SetU32(Prop(0x72, kKXTokenU32, 2), &flags72, 0) && ok;
    ok = tokens.SetU32(Prop(0x73, kKXTokenU32, 1), &value73, 0) && ok;
    return ok;
}

bool WriteStringRecord(cKXDBSegment* segment, const cKXResKey& key, const cWQString& text)
{
    cSegmentRecord record(segment, key, cSegmentRecord::Mode::kCreate);
    if (record.Record() == nullptr)
        return false;
    if (!record.Record()->WriteString(text))
        return false;
    return record.Commit();
}

}  // namespace

bool WriteOccupantRecord(const ConversionJob& job, cKXDBSegment* segment)
{
    if (segment == nullptr)
        return false;
    cKXCounted<cKXDBSegment> hold(segment);
    cSegmentRecord record(segment, OccupantRecordKey(job), cSegmentRecord::Mode::kCreate);
    if (record.Record() == nullptr)
        return false;
    cKXTokenResource* tokens = new cKXTokenResource;
    tokens->AddRef();
    bool ok = tokens->CreateBinary(record.Record()) && SetOccupantProperties(*tokens, job);
    // Closing writes the properties; its outcome decides, not the release.
    ok = tokens->Close() && ok;
    tokens->Release();
    return ok && record.Commit();
}

bool WriteStringRecords(const ConversionJob& job, cKXDBSegment* segment)
{
    if (segment == nullptr)
        return false;
    cKXCounted<cKXDBSegment> hold(segment);
    if (!WriteStringRecord(segment, {kPluginStringType, job.nameGroup, job.nameInstance}, job.name))
        return false;
    return WriteStringRecord(segment, {kPluginStringType, job.textGroup, job.textInstance}, job.text);
}

bool WritePinFile(const cWQString& path, const ConversionJob& job)
{
    if (PluginEntryExists(path))
        return false;
    // The name after the last separator, by the page's characters.
    const std::string_view text = path.View();
    size_t nameStart = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::CharLength(text.data(), i, text.size());
        if (n == 1 && WQIsPathSeparator(text[i]))
            nameStart = i + 1;
        i += n;
    }
    const cWQString folderPath(nameStart == 0 ? std::string(".") : std::string(text.substr(0, nameStart)));
    plat::HeldFolder folder = plat::HoldFolder(folderPath.CStr());
    if (folder == plat::kNoHeldFolder)
        return false;
    const bool ok = WritePinFile(folder, text.substr(nameStart), job);
    plat::ReleaseHeldFolder(folder);
    return ok;
}

bool WritePinFile(plat::HeldFolder folder, std::string_view fileName, const ConversionJob& job)
{
    const char* name = job.name.CStr();
    cWQString segmentValue;
    segmentValue.Sprintf("0x80C381D7;%%PluginDirectory%%%s\\%s.DAT", name, name);
    cWQString spriteKey;
    spriteKey.Sprintf("%s", name);
    cWQString occupantKey;
    occupantKey.Sprintf("0x%x,0x%x,0x%x", kOccupantRecordType, job.groupID, job.instanceID);
    cWQString occupantValue;
    occupantValue.Sprintf("%d %s", static_cast<int32_t>(job.instanceID), name);
    // A line break inside would make lines and sections of its own.
    if (job.name.Std().find_first_of("\r\n") != std::string::npos)
        return false;

    // The lines the settings-file writer puts into a new file: sections after
    // the first follow an empty line.
    std::string text;
    const auto addSection = [&text](std::string_view section, std::string_view key, std::string_view value) {
        if (!text.empty())
            text.append("\r\n");
        text.append("[").append(section).append("]\r\n");
        text.append(key).append(" = ").append(value).append("\r\n");
    };
    addSection("Admin", "Enabled", "ON");
    addSection("DBSegments", "0x00000001", segmentValue.View());
    addSection("SpriteSegments", spriteKey.View(), "addon-enabled");
    addSection("OccupantKeys", occupantKey.View(), occupantValue.View());

    // Made here, and written through the one handle that made it: a file
    // another program puts there meanwhile is never opened.
    cWQFile file;
    if (!file.OpenNewIn(folder, fileName, kWQFileWrite, 0))
        return false;
    const bool ok = file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Close();
    // The file did not exist before: a partial one would pass for a
    // finished plug-in. What another program put under the name meanwhile
    // stays.
    if (!ok)
        plat::DeleteMadeFile(folder, fileName);
    return ok;
}

bool PluginEntryExists(const cWQString& path)
{
    // The attributes follow links; a listing shows a link whose target is
    // missing as itself.
    return WQFileExists(path) || WQPathMatches(path);
}
