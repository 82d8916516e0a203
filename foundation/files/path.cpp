/*
 * Handles 8-bit paths as text and passes the actual file work to the plat layer. WQSplitPath and
 * the separator searches step through the text by whole characters, so the second byte of a
 * double-byte character is not taken for a separator. WQFullPath chooses a drive and base folder,
 * then leaves "." and ".." to WQCombinePath. cWQPath keeps a whole text and four parts, each side
 * with its own valid flag; its getters recompute a stale side through Compose or Split, and at
 * least one side is valid at any time.
 */
#include "foundation/files/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/files/directory.h"
#include "foundation/files/file.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"

namespace {

// Separators and dots count only as single-byte characters: the trail byte
// of a double-byte character may have the value of a backslash.
bool EndsInSeparator(const char* text, size_t n)
{
    return WQEndsInPathSeparator(std::string_view(text, n));
}

// Cuts to 255 characters and always terminates, so out must have kWQMaxPathPart bytes; a null out
// skips the part, and n = 0 gives an empty one.
void CopyPart(char* out, const char* from, size_t n)
{
    if (out == nullptr)
        return;
    if (n > kWQMaxPathPart - 1)
        n = kWQMaxPathPart - 1;
    std::memcpy(out, from, n);
    out[n] = 0;
}

struct Parts {
    char drive[kWQMaxPathPart];
    char folder[kWQMaxPathPart];
    char name[kWQMaxPathPart];
    char extension[kWQMaxPathPart];
};

void SplitInto(const cWQStringInterface& path, Parts& parts)
{
    WQSplitPath(path.CStr(), parts.drive, parts.folder, parts.name, parts.extension);
}

// Bits other than read-only and hidden are dropped, so callers see them as not requested.
uint32_t ToSystemAttributes(uint32_t bits)
{
    uint32_t attributes = 0;
    if (bits & kWQAttributeReadOnly)
        attributes |= plat::kAttributeReadOnly;
    if (bits & kWQAttributeHidden)
        attributes |= plat::kAttributeHidden;
    return attributes;
}

// The extended move, looked up once and forgotten after it failed where
// the plain move worked.
bool gMoveFileExLookedUp = false;
// Null has two meanings, not looked up yet and given up, which is why the flag above is kept
// beside it.
bool (*gMoveFileEx)(const char*, const char*, uint32_t) = nullptr;

}  // namespace

// Whatever has readable attributes counts, so a path whose attributes cannot be read is reported
// as missing.
bool WQFileExists(const cWQStringInterface& path)
{
    return plat::GetFileAttributes(path.CStr()) != plat::kInvalidFileAttributes;
}

bool WQDeleteFile(const cWQStringInterface& path)
{
    return plat::DeleteFile(path.CStr());
}

bool WQMoveFile(const cWQStringInterface& from, const cWQStringInterface& to)
{
    if (!gMoveFileExLookedUp) {
        gMoveFileEx = &plat::MoveFileEx;
        gMoveFileExLookedUp = true;
    }
    const bool hadExtended = gMoveFileEx != nullptr;
    if (hadExtended && gMoveFileEx(from.CStr(), to.CStr(), plat::kMoveCopyAllowed))
        return true;
    const bool moved = plat::MoveFile(from.CStr(), to.CStr());
    // Reached only when the extended move failed or was given up. If the plain move fails as well,
    // the fault lies with this move and the extended one is kept for the next call.
    if (moved && hadExtended)
        gMoveFileEx = nullptr;
    return moved;
}

bool WQCopyFile(const cWQStringInterface& from, const cWQStringInterface& to, bool overwrite)
{
    // The platform call takes "fail if the target exists", the opposite of overwrite, hence the
    // negation.
    return plat::CopyFile(from.CStr(), to.CStr(), !overwrite);
}

// The open mode alone creates or empties the file, so read access is enough; with empty false an
// existing file keeps its content.
bool WQCreateFile(const cWQStringInterface& path, bool empty)
{
    plat::FileHandle file = plat::CreateFile(path.CStr(), plat::kAccessRead, plat::kShareRead | plat::kShareWrite,
                                             empty ? plat::kCreateAlways : plat::kOpenAlways,
                                             plat::kAttributeNormal);
    if (file == plat::kInvalidFileHandle)
        return false;
    plat::CloseHandle(file);
    return true;
}

// An existing file is opened without being emptied. A missing one is tested by really creating it,
// so it exists for a moment.
bool WQCanWriteFile(const cWQStringInterface& path)
{
    if (WQFileExists(path)) {
        cWQFile file(path);
        return file.Open(kWQFileWrite, kWQFileOpenExisting, kWQFileShareRead);
    }
    if (!WQCreateFile(path, false))
        return false;
    WQDeleteFile(path);
    return true;
}

bool WQFileHasAttributes(const cWQStringInterface& path, uint32_t bits)
{
    const uint32_t attributes = plat::GetFileAttributes(path.CStr());
    // Tested before masking, since the failure value is not a set of attribute bits.
    if (attributes == plat::kInvalidFileAttributes)
        return false;
    const uint32_t wanted = ToSystemAttributes(bits);
    // All wanted bits must be present: bits 3 on a file that is only read-only gives false, and
    // bits 0 gives true for any readable path.
    return (attributes & wanted) == wanted;
}

bool WQFileSetAttributes(const cWQStringInterface& path, uint32_t bits, bool on)
{
    uint32_t attributes = plat::GetFileAttributes(path.CStr());
    if (attributes == plat::kInvalidFileAttributes)
        return false;
    const uint32_t change = ToSystemAttributes(bits);
    // Starts from the current attributes so that those not named in bits survive the write.
    attributes = on ? (attributes | change) : (attributes & ~change);
    return plat::SetFileAttributes(path.CStr(), attributes);
}

// The name given back has no folder, so it refers to the file only while the current folder stays
// the same.
bool WQMakeTempFileName(cWQStringInterface& out)
{
    return WQMakeTempFileNameIn(cWQString(), out);
}

bool WQMakeTempFileNameIn(const cWQStringInterface& folder, cWQStringInterface& out)
{
    int32_t n = static_cast<int32_t>(std::time(nullptr));
    for (int tries = 0; tries < 10000; ++tries, --n) {
        char name[32];
        std::snprintf(name, sizeof name, "WQ_%d.tmp", n);
        const std::string path = std::string(folder.View()) + name;
        // Create-new fails on an existing file, so test and creation are one step and two callers
        // cannot get the same name.
        plat::FileHandle file =
            plat::CreateFile(path.c_str(), plat::kAccessRead | plat::kAccessWrite, plat::kShareRead | plat::kShareWrite,
                             plat::kCreateNew, plat::kAttributeNormal);
        if (file != plat::kInvalidFileHandle) {
            plat::CloseHandle(file);
            out.AssignCString(path.c_str());
            return true;
        }
    }
    return false;
}

int32_t WQResolveShortcut(const char* path, char* output, uint32_t size)
{
    if (path == nullptr)
        return 0;
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr || strcasecmp(dot, ".lnk") != 0)
        return 0;
    std::string target;
    if (!plat::ResolveShellLink(path, &target))
        return -1;
    if (output != nullptr && size > 0) {
        const size_t n = target.size() < size - 1 ? target.size() : size - 1;
        std::memcpy(output, target.data(), n);
        output[n] = 0;
    }
    // The full length even when the copy was cut, so a result above size tells the caller to retry
    // with more room. For "C:\a.txt" and size 5, output holds "C:\a" and the result is 9.
    return static_cast<int32_t>(target.size() + 1);
}

bool WQGetModuleFileName(cWQString& out)
{
    char buffer[kWQMaxPath];
    const uint32_t n = plat::GetModuleFileName(buffer, sizeof buffer);
    // A cut name would name some other file.
    if (n == 0 || n >= sizeof buffer)
        return false;
    out.Assign(buffer, n);
    return true;
}

// Finds the last separator and last dot in one forward pass. "C:\a.b\file.tar.gz" gives "C:",
// "\a.b\", "file.tar" and ".gz".
void WQSplitPath(const char* path, char* drive, char* folder, char* name, char* extension)
{
    if (path == nullptr)
        path = "";
    const size_t length = std::strlen(path);
    size_t start = 0;
    if (length >= 2 && path[1] == ':') {
        CopyPart(drive, path, 2);
        start = 2;
    } else {
        CopyPart(drive, path, 0);
    }
    size_t nameStart = start;
    // length serves as "no dot", as the loop never reaches that position.
    size_t lastDot = length;  // none
    for (size_t i = start; i < length;) {
        const size_t n = plat::CharLength(path, i, length);
        if (n == 1 && WQIsPathSeparator(path[i]))
            nameStart = i + 1;
        else if (n == 1 && path[i] == '.')
            lastDot = i;
        i += n;
    }
    CopyPart(folder, path + start, nameStart - start);
    // A dot before the name belongs to a folder: in "C:\a.b\file" the dot is at 4 and the name
    // starts at 7, so there is no extension. A name that starts with its only dot, such as
    // ".profile", is all extension.
    if (lastDot != length && lastDot >= nameStart) {
        CopyPart(name, path + nameStart, lastDot - nameStart);
        CopyPart(extension, path + lastDot, length - lastDot);
    } else {
        CopyPart(name, path + nameStart, length - nameStart);
        CopyPart(extension, path + length, 0);
    }
}

bool WQMakePath(char* output, const char* drive, const char* folder, const char* name, const char* extension,
                uint32_t outputSize)
{
    if (output == nullptr || outputSize == 0)
        return false;
    std::string path;
    if (drive != nullptr && *drive != 0) {
        // Only the first character counts, so "C" and "C:" both give "C:".
        path.push_back(drive[0]);
        path.push_back(':');
    }
    if (folder != nullptr && *folder != 0) {
        path.append(folder);
        if (!EndsInSeparator(folder, std::strlen(folder)))
            path.push_back('\\');
    }
    if (name != nullptr)
        path.append(name);
    if (extension != nullptr && *extension != 0) {
        if (extension[0] != '.')
            path.push_back('.');
        path.append(extension);
    }
    // The terminator counts too: 260 bytes hold 259 characters. Until here output is untouched, so
    // it may share memory with one of the parts.
    if (path.size() + 1 > outputSize) {
        output[0] = 0;
        return false;
    }
    std::memcpy(output, path.c_str(), path.size() + 1);
    return true;
}

// Builds a base that ends in a separator and lets WQCombinePath do the rest. An empty path gives
// the current folder with a trailing separator.
char* WQFullPath(char* output, const char* path, uint32_t size)
{
    if (path == nullptr)
        return nullptr;
    char current[kWQMaxCombinedPath];
    const uint32_t currentLength = plat::GetCurrentDirectory(sizeof current, current);
    // A length of the buffer size or more means the folder did not fit and current cannot be used.
    const bool haveCurrent = currentLength > 0 && currentLength < sizeof current;

    // Used for a path without a drive when the current folder has none either, such as a network
    // folder; only a path starting with a separator can then be resolved.
    char drive = 'C';
    const char* rest = path;
    if (WQIsDriveLetter(path[0]) && path[1] == ':') {
        drive = path[0];
        rest = path + 2;
    } else if (haveCurrent && WQIsDriveLetter(current[0]) && current[1] == ':') {
        drive = current[0];
    }

    std::string base;
    if (WQIsPathSeparator(rest[0])) {
        base = {drive, ':', '\\'};
        // The base already ends in the root separator, so the path's own one is skipped.
        ++rest;
    } else {
        // Only the current drive has a current folder here.
        if (!haveCurrent || plat::CharToUpper(current[0]) != plat::CharToUpper(drive))
            return nullptr;
        base.assign(current, currentLength);
        if (!EndsInSeparator(base.data(), base.size()))
            base.push_back('\\');
    }
    return WQCombinePath(output, rest, size, base.c_str());
}

// Joins both texts, cuts them into components, resolves these on a stack and writes them out
// again. Base "C:\a\b" with "..\c.txt" gives "C:\a\c.txt". The joined text may have at most 520
// characters, even if the result would be shorter.
char* WQCombinePath(char* output, const char* relative, uint32_t size, const char* base)
{
    if (relative == nullptr || base == nullptr)
        return nullptr;
    std::string text(base);
    if (text.size() >= kWQMaxCombinedPath)
        return nullptr;
    if (!EndsInSeparator(text.data(), text.size()))
        text.push_back('\\');
    text.append(relative);
    if (text.size() >= kWQMaxCombinedPath)
        return nullptr;
    // Noted before the components are resolved, because the result's own ending depends on what
    // was removed.
    const bool trailing = EndsInSeparator(text.data(), text.size());

    // Components, each with the separator that followed it (0 for none).
    struct Segment {
        std::string name;
        char separator;
    };
    std::vector<Segment> segments;
    std::string current;
    // Ends the component collected in current and leaves current empty for the next one. False
    // means that ".." has nothing left to remove, which fails the whole call.
    auto finish = [&](char separator) -> bool {
        if (current == ".") {
            current.clear();
            return true;
        }
        if (current == "..") {
            current.clear();
            // Nothing above the drive or the root.
            if (segments.empty() || segments.back().name.empty() || segments.back().name.back() == ':')
                return false;
            // Drops the folder together with its separator, so the text before it still ends in
            // one.
            segments.pop_back();
            return true;
        }
        // A doubled separator counts once, except at the start (network paths).
        if (current.empty() && !segments.empty() && !(segments.size() == 1 && segments[0].name.empty()))
            return true;
        // For a network path "\\srv\share" the first two segments are empty names, which keep both
        // leading separators.
        segments.push_back({std::move(current), separator});
        current.clear();
        return true;
    };
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::CharLength(text.data(), i, text.size());
        if (n == 1 && WQIsPathSeparator(text[i])) {
            if (!finish(text[i]))
                return nullptr;
        } else {
            current.append(text, i, n);
        }
        i += n;
    }
    // A last component without a separator is still pending here; a closing "." or ".." must be
    // resolved as well.
    if (!current.empty() && !finish(0))
        return nullptr;

    std::string result;
    for (const Segment& s : segments) {
        result += s.name;
        if (s.separator != 0)
            result.push_back(s.separator);
    }
    // Removing a last ".." leaves a separator the input did not end in: "C:\a\b\.." becomes
    // "C:\a\" and then "C:\a". The one after a drive colon stays, since "C:" alone would not mean
    // the root.
    if (EndsInSeparator(result.data(), result.size()) && !(result.size() >= 2 && result[result.size() - 2] == ':'))
        result.pop_back();
    if (trailing && !EndsInSeparator(result.data(), result.size()))
        result.push_back('\\');

    // size is not looked at in this case; the caller owns the block.
    if (output == nullptr) {
        char* block = static_cast<char*>(std::malloc(result.size() + 1));
        if (block != nullptr)
            std::memcpy(block, result.c_str(), result.size() + 1);
        return block;
    }
    // Zero is tested first because size - 1 would wrap round to a huge limit.
    if (size == 0 || result.size() > size - 1)
        return nullptr;
    std::memcpy(output, result.c_str(), result.size() + 1);
    return output;
}

bool WQIsDriveLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool WQIsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

// start must be the first byte of a character, or the walk gets out of step and may take a second
// byte for a separator.
size_t WQFindPathSeparator(std::string_view text, size_t start)
{
    for (size_t i = start; i < text.size();) {
        const size_t n = plat::CharLength(text.data(), i, text.size());
        if (n == 1 && WQIsPathSeparator(text[i]))
            return i;
        i += n;
    }
    return std::string_view::npos;
}

// Searches forward from the beginning, since looking backward cannot tell whether a byte is the
// second half of a character.
size_t WQFindLastPathSeparator(std::string_view text)
{
    size_t last = std::string_view::npos;
    for (size_t i = WQFindPathSeparator(text); i != std::string_view::npos; i = WQFindPathSeparator(text, i + 1))
        last = i;
    return last;
}

bool WQEndsInPathSeparator(std::string_view text)
{
    // Without the empty test, size() - 1 would wrap to npos and match the "none found" result,
    // making an empty text end in a separator.
    return !text.empty() && WQFindLastPathSeparator(text) == text.size() - 1;
}

bool WQGetPathExtension(const cWQStringInterface& path, cWQStringInterface& out)
{
    Parts parts;
    SplitInto(path, parts);
    out.AssignCString(parts.extension);
    return parts.extension[0] != 0;
}

// "C:\a\b.txt" gives "C:\a\", and "C:b.txt" gives "C:".
bool WQGetPathDirectory(const cWQStringInterface& path, cWQStringInterface& out)
{
    Parts parts;
    SplitInto(path, parts);
    std::string text = std::string(parts.drive) + parts.folder;
    out.Assign(text.data(), static_cast<uint32_t>(text.size()));
    return !text.empty();
}

// Without the extension, ".profile" gives an empty text and false.
bool WQGetPathFileName(const cWQStringInterface& path, cWQStringInterface& out, bool withExtension)
{
    Parts parts;
    SplitInto(path, parts);
    std::string text = parts.name;
    if (withExtension)
        text += parts.extension;
    out.Assign(text.data(), static_cast<uint32_t>(text.size()));
    return !text.empty();
}

bool WQGetPathDrive(const cWQStringInterface& path, cWQStringInterface& out)
{
    Parts parts;
    SplitInto(path, parts);
    if (parts.drive[0] == 0)
        return false;
    // A drive part that is not empty is two characters long, the second a colon.
    const char root[4] = {parts.drive[0], parts.drive[1], '\\', 0};
    out.AssignCString(root);
    return true;
}

bool WQGetVolumeLabel(const cWQStringInterface& path, cWQStringInterface& out)
{
    cWQString root;
    if (!WQGetPathDrive(path, root))
        return false;
    std::string label;
    if (!plat::GetVolumeInformation(root.CStr(), &label))
        return false;
    if (label.size() > 255)
        label.resize(255);
    out.Assign(label.data(), static_cast<uint32_t>(label.size()));
    return true;
}

// Frees whatever mBlock holds at the end, so code that takes the block over must set mBlock to
// null.
cWQHeapBlock::~cWQHeapBlock()
{
    std::free(mBlock);
}

// A text that does not fit is stored as empty and still marked valid, so it is not tried again
// until a part is handed out for change.
void cWQPath::Compose() const
{
    char buffer[kWQMaxPath];
    if (WQMakePath(buffer, mDrive.CStr(), mDirectory.CStr(), mName.CStr(), mExtension.CStr(), sizeof buffer))
        mFullPath.AssignCString(buffer);
    else
        mFullPath.AssignCString("");
    mFullPathValid = true;
}

void cWQPath::Split() const
{
    Parts parts;
    SplitInto(mFullPath, parts);
    mDrive.AssignCString(parts.drive);
    mDirectory.AssignCString(parts.folder);
    mName.AssignCString(parts.name);
    mExtension.AssignCString(parts.extension);
    mPartsValid = true;
}

// The caller may write through the reference unseen, so the parts are declared stale in advance.
// Finish writing before calling a getter of a part, which splits the text as it is then.
cWQString& cWQPath::GetFullPath()
{
    if (!mFullPathValid)
        Compose();
    mPartsValid = false;
    return mFullPath;
}

const cWQString& cWQPath::GetFullPath() const
{
    if (!mFullPathValid)
        Compose();
    return mFullPath;
}

// Splits first, because the whole path will be rebuilt from all four parts and the other three
// must be current. Even a mere read through this overload makes the whole path stale.
cWQString& cWQPath::GetDrive()
{
    if (!mPartsValid)
        Split();
    mFullPathValid = false;
    return mDrive;
}

cWQString& cWQPath::GetDirectory()
{
    if (!mPartsValid)
        Split();
    mFullPathValid = false;
    return mDirectory;
}

cWQString& cWQPath::GetName()
{
    if (!mPartsValid)
        Split();
    mFullPathValid = false;
    return mName;
}

// Leaves the whole path valid, unlike the overload for change; Exists relies on this while it
// holds the full path.
const cWQString& cWQPath::GetName() const
{
    if (!mPartsValid)
        Split();
    return mName;
}

cWQString& cWQPath::GetExtension()
{
    if (!mPartsValid)
        Split();
    mFullPathValid = false;
    return mExtension;
}

const cWQString& cWQPath::GetExtension() const
{
    if (!mPartsValid)
        Split();
    return mExtension;
}

// The assignment goes through the getter for its flags: whole path valid, parts stale. If the path
// cannot be made absolute, it stays as given.
void cWQPath::SetFullPath(const cWQString& path)
{
    GetFullPath() = path;
    MakeFullPath();
}

void cWQPath::MakeFullPath()
{
    if (!mFullPathValid)
        Compose();
    // A separate buffer keeps the old text intact on failure, and the parts go stale only when the
    // text is replaced.
    char buffer[kWQMaxPath];
    if (WQFullPath(buffer, mFullPath.CStr(), sizeof buffer) != nullptr) {
        mFullPath.AssignCString(buffer);
        mPartsValid = false;
    }
}

bool cWQPath::Exists() const
{
    const cWQString& full = GetFullPath();
    cWQString pattern(full);
    // "C:\dir\" names no entry itself, so "C:\dir\*.*" is matched instead.
    if (GetName().Length() == 0 && GetExtension().Length() == 0)
        pattern.AppendCString("*.*");
    return WQPathMatches(pattern);
}
