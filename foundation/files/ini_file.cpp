/*
 * Reads and edits an INI text file in place. An index maps each section name, in upper case, to
 * the byte offset of its header; a lookup makes sure of the index, enters the section and then
 * walks its key lines. Writes go through SetString, which appends to the file or rewrites it from
 * the changed line to the end. Numbers and binary data travel as text through GetString and
 * SetString. Unless the file is kept open, an operation ends by closing it and dropping the index,
 * and mReadFailed tells a failed read from the plain end of the file.
 */
#include "foundation/files/ini_file.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// Lines are read in chunks of this many bytes.
constexpr uint32_t kChunk = 40;
// A locked file is tried again every 250 ms for about three seconds.
constexpr auto kRetryPause = std::chrono::milliseconds(250);
constexpr auto kRetryTime = std::chrono::seconds(3);

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Changes only ASCII letters, whatever the locale. Index entries and lookups must both pass
// through here, or names would stop matching.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Strips spaces only, not tabs. The result is a view into the caller's text, empty when there is
// nothing but spaces.
std::string_view TrimLeft(std::string_view text)
{
    const size_t p = text.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string_view() : text.substr(p);
}

std::string_view TrimRight(std::string_view text)
{
    const size_t p = text.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string_view() : text.substr(0, p + 1);
}

// A line that is neither empty nor a comment, leading spaces gone.
bool IsContent(std::string_view line)
{
    return !line.empty() && line[0] != ';';
}

// A key line split at its first '=': the key without trailing spaces, the
// value without spaces at either end. No '=': an empty key and value.
void SplitKeyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    // Only the first '=' splits: "name = a=b " gives the key "name" and the value "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        key = {};
        value = {};
        return;
    }
    key = TrimRight(line.substr(0, eq));
    value = TrimRight(TrimLeft(line.substr(eq + 1)));
}

// The text as the format's "%s" writes it: up to its first zero byte.
std::string_view AsText(const cWQString& s)
{
    return std::string_view(s.CStr());
}

// Looks only at the part that would be written, so a break behind a zero byte does not count.
bool HasLineBreak(const cWQString& s)
{
    const std::string_view t = AsText(s);
    return t.find_first_of("\r\n") != std::string_view::npos;
}

std::string KeyLine(const cWQString& key, const cWQString& value)
{
    std::string line(AsText(key));
    line.append(" = ").append(AsText(value)).append("\r\n");
    return line;
}

}  // namespace

cWQIniFile::~cWQIniFile()
{
    if (mFile.IsOpen())
        mFile.Close();
}

void cWQIniFile::SetPath(const cWQString& path)
{
    // Closing first also drops the index, whose offsets belong to the old file.
    Close();
    mPath = path;
}

bool cWQIniFile::Close()
{
    if (mFile.IsOpen())
        mFile.Close();
    // The offsets hold only while the file is held open; once it is released others may change it,
    // so the index goes with the handle.
    mIndex.clear();
    mIndexed = false;
    return true;
}

// Run at the end of an operation, also on its failure paths, so that no handle stays behind when
// keep-open is off.
void cWQIniFile::EndOperation()
{
    if (!mKeepOpen)
        Close();
}

bool cWQIniFile::SetKeepOpen(bool keepOpen)
{
    if (keepOpen != mKeepOpen) {
        mKeepOpen = keepOpen;
        if (!keepOpen)
            Close();
    }
    return true;
}

// Writing creates a missing file and shares it with nobody; reading needs an existing file and
// lets others read too. mFile must already have its path.
bool cWQIniFile::OpenFile(bool forWriting)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const bool opened = forWriting
                                ? mFile.Open(kWQFileRead | kWQFileWrite, kWQFileOpenAlways, 0)
                                : mFile.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead);
        if (opened)
            return true;
        // Waiting helps only against a lock. When there is no file at the path, the failure is
        // final and is reported at once.
        if (!mFile.Exists())
            return false;
        // Tested after a failed try, so at least one try is made. A failure at 2.9 seconds still
        // sleeps and tries again at about 3.15.
        if (std::chrono::steady_clock::now() - start >= kRetryTime)
            return false;
        std::this_thread::sleep_for(kRetryPause);
    }
}

// Reads the line at the current position and leaves the position at the start of the next one.
// True means that bytes were read, even if the line is empty; false means end of file or failure.
// mReadFailed is only ever set here, so callers clear it before a pass.
bool cWQIniFile::ReadLine(cWQString& out)
{
    out.AssignCString("");
    const int32_t position = mFile.Tell();
    const uint32_t size = mFile.GetSize();
    if (position < 0 || size == 0xFFFFFFFF) {
        mReadFailed = true;
        return false;
    }
    uint32_t at = static_cast<uint32_t>(position);  // the start of the next chunk
    std::string line;
    char chunk[kChunk];
    bool anyRead = false;
    // Stays set across chunks, so a "\r\n" split between two chunks still ends a single line.
    bool inBreaks = false;
    while (at < size) {
        // Read succeeds only with the exact count, so the last chunk must be cut to what is left
        // of the file.
        const uint32_t n = std::min(size - at, kChunk);
        if (!mFile.Read(chunk, n)) {
            mReadFailed = true;
            break;
        }
        anyRead = true;
        const char* begin = chunk;
        const char* end = chunk + n;
        const char* p = begin;
        if (!inBreaks) {
            const char* lineEnd = std::find_if(begin, end, IsBreak);
            // The chunk's text stops at a zero byte.
            const void* zero = std::memchr(begin, 0, static_cast<size_t>(lineEnd - begin));
            line.append(begin, zero != nullptr ? static_cast<const char*>(zero) : lineEnd);
            if (lineEnd == end) {
                at += n;
                continue;
            }
            inBreaks = true;
            p = lineEnd;
        }
        // The whole run of line breaks belongs to this line, also past the
        // chunk; the next line starts at the first other byte.
        const char* next = std::find_if_not(p, end, IsBreak);
        // Counts only the bytes that belong to this line: with "ab\r\n\r\ncd" read at offset 0,
        // next is at 6 and so is the following line.
        at += static_cast<uint32_t>(next - begin);
        if (next != end)
            break;
    }
    // The chunk was usually read past the line's end, so the position is moved back to where the
    // next line starts.
    if (anyRead && !mReadFailed && mFile.SeekTo(static_cast<int32_t>(at)) < 0)
        mReadFailed = true;
    out.Assign(line.data(), static_cast<uint32_t>(line.size()));
    return anyRead;
}

bool cWQIniFile::BuildIndex()
{
    mIndex.clear();
    mIndexed = false;
    // An open file is used as it is; the path is handed over only before opening.
    if (!mFile.IsOpen()) {
        mFile.SetPath(mPath);
        if (!OpenFile(false))
            return false;
    }
    if (mFile.SeekToBegin() < 0)
        return false;
    mReadFailed = false;
    cWQString line;
    for (;;) {
        // Taken before the line is read, so the index holds where the header line starts, leading
        // spaces included.
        const int32_t start = mFile.Tell();
        if (start < 0 || !ReadLine(line))
            break;
        const std::string_view text = TrimLeft(line.View());
        if (text.empty() || text[0] != '[')
            continue;
        // A name needs at least one character: "[]" puts close at 1 and is skipped, "[ab]" puts it
        // at 3 and gives "AB". Text after the bracket is ignored.
        const size_t close = text.find(']', 1);
        if (close != std::string_view::npos && close >= 2)
            mIndex.emplace(Upper(text.substr(1, close - 1)), start);  // the first of two keeps its place
    }
    // A partial index would make existing sections look missing, and SetString would then append
    // them a second time.
    if (mReadFailed) {
        mIndex.clear();
        return false;
    }
    mIndexed = true;
    return true;
}

bool cWQIniFile::EnsureIndex()
{
    if (mIndexed && mFile.IsOpen())
        return true;
    return BuildIndex();
}

// Expects the name already in upper case. On success the header has been read and the position is
// at the first line of the section.
bool cWQIniFile::EnterSection(const std::string& upperSection)
{
    const auto it = mIndex.find(upperSection);
    if (it == mIndex.end())
        return false;
    // The offset is checked against the present size, so an entry that lies past the end is
    // refused instead of read.
    const uint32_t size = mFile.GetSize();
    if (size == 0xFFFFFFFF || it->second < 0 || static_cast<uint32_t>(it->second) >= size)
        return false;
    if (mFile.SeekTo(it->second) != it->second)
        return false;
    mReadFailed = false;
    cWQString header;
    return ReadLine(header) && !mReadFailed;
}

// Skips empty lines and comments. key and value are views into line, good only until line is read
// into again. False stands for the next header, the end of the file or a failed read. The header
// is consumed by then.
bool cWQIniFile::NextKeyLine(cWQString& line, std::string_view& key, std::string_view& value)
{
    while (ReadLine(line)) {
        const std::string_view text = TrimLeft(line.View());
        if (!IsContent(text))
            continue;
        if (text[0] == '[')
            return false;
        // A line without '=' still counts as a key line here, with both parts empty.
        SplitKeyLine(text, key, value);
        return true;
    }
    return false;
}

bool cWQIniFile::GetString(const cWQString& section, const cWQString& key, cWQStringInterface& out)
{
    if (!EnsureIndex()) {
        EndOperation();
        return false;
    }
    bool found = false;
    const std::string wanted = Upper(AsText(key));
    // An empty key is refused, since it would match every line that has no '='.
    if (!wanted.empty() && EnterSection(Upper(AsText(section)))) {
        cWQString line;
        std::string_view k, v;
        while (NextKeyLine(line, k, v)) {
            if (Upper(k) == wanted) {
                // The first match wins. out is written only here, so it keeps its old content when
                // the key is not found.
                out.Assign(v.data(), static_cast<uint32_t>(v.size()));
                found = true;
                break;
            }
        }
    }
    EndOperation();
    return found;
}

// Reads the bytes from from up to, but not including, to; equal bounds give an empty text. Running
// out of memory returns false, which lets SetString give up before it has written anything.
bool cWQIniFile::ReadRange(uint32_t from, uint32_t to, std::string& out)
{
    out.clear();
    if (to < from || mFile.SeekTo(static_cast<int32_t>(from)) < 0)
        return false;
    try {
        out.resize(to - from);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return out.empty() || mFile.Read(out.data(), static_cast<uint32_t>(out.size()));
}

bool cWQIniFile::WriteAll(const std::string& text)
{
    return mFile.Write(text.data(), static_cast<uint32_t>(text.size())) && mFile.Flush();
}

// old must hold everything from offset to the end of the file, or be empty when appending, in
// which case the undo cuts the file back to offset.
bool cWQIniFile::RewriteFrom(uint32_t offset, const std::string& text, const std::string& old)
{
    // Summed in 64 bits and held to the range that SeekTo and SetLength accept. The final
    // SetLength matters when the file shrinks: offset 100 with 30 bytes of text ends it at 130 and
    // drops the old tail.
    const uint64_t end = static_cast<uint64_t>(offset) + text.size();
    if (end <= 0x7FFFFFFF && mFile.SeekTo(static_cast<int32_t>(offset)) >= 0 && WriteAll(text) &&
        mFile.SetLength(static_cast<int32_t>(end)))
        return true;
    // Put the old bytes back as well as we can.
    if (mFile.SeekTo(static_cast<int32_t>(offset)) >= 0 && WriteAll(old))
        mFile.SetLength(static_cast<int32_t>(offset + old.size()));
    return false;
}

bool cWQIniFile::SetString(const cWQString& section, const cWQString& key, const cWQString& value)
{
    if (AsText(section).empty() || AsText(key).empty())
        return false;
    // A line break inside would make lines and sections of its own.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    const std::string keyLine = KeyLine(key, value);
    // Exists below asks about the path in mFile, so it has to be current first.
    mFile.SetPath(mPath);

    if (!mFile.Exists()) {
        mIndex.clear();
        mIndexed = false;
        if (mFile.IsOpen())
            mFile.Close();
        if (!OpenFile(true))
            return false;
        std::string text = "[";
        text.append(AsText(section)).append("]\r\n").append(keyLine);
        const bool written = WriteAll(text);
        // A half-written section is cut away, leaving an empty file.
        if (!written)
            mFile.SetLength(0);
        // Closed even when keep-open is on; as the index is unset too, the next operation opens
        // the file and indexes it.
        mFile.Close();
        return written;
    }

    if (!EnsureIndex()) {
        EndOperation();
        return false;
    }
    // The file may be open for reading only, and Open returns at once on an open file, so it must
    // be closed to gain write access. This closes just the handle: Close of this class would also
    // clear the index needed below.
    mFile.Close();
    if (!OpenFile(true)) {
        Close();
        return false;
    }

    const std::string upperSection = Upper(AsText(section));
    bool ok = false;
    if (mIndex.find(upperSection) == mIndex.end()) {
        // A new section at the end, one empty line after the text before it.
        const int32_t end = mFile.SeekToEnd();
        if (end >= 0) {
            std::string text = "\r\n[";
            text.append(AsText(section)).append("]\r\n").append(keyLine);
            ok = RewriteFrom(static_cast<uint32_t>(end), text, std::string());
            // Skips the "\r\n" written before the bracket: with the old end at 50, the header
            // starts at 52. The other offsets stay valid because nothing before the end moved.
            if (ok)
                mIndex.emplace(upperSection, end + 2);
            else
                mIndexed = false;
        }
        EndOperation();
        return ok;
    }

    if (!EnterSection(upperSection)) {
        EndOperation();
        return false;
    }
    const std::string wanted = Upper(AsText(key));
    cWQString line;
    for (;;) {
        // Remembered before reading, because the edit starts at the beginning of this line and not
        // after it.
        const int32_t lineStart = mFile.Tell();
        if (lineStart < 0)
            break;
        if (!ReadLine(line)) {
            if (mReadFailed)
                break;
            // The section is the last: the key goes at the end, on a line
            // of its own even when the file does not end in a line break.
            const uint32_t size = static_cast<uint32_t>(lineStart);
            std::string text;
            std::string last;
            if (size > 0) {
                // One byte is enough to see whether the last line is finished.
                if (!ReadRange(size - 1, size, last))
                    break;
                if (!IsBreak(last[0]))
                    text = "\r\n";
            }
            // Everything is added behind the last header, so the index stays valid.
            ok = RewriteFrom(size, text + keyLine, std::string());
            break;
        }
        const std::string_view content = TrimLeft(line.View());
        if (!IsContent(content))
            continue;
        bool replace = false;
        // A header here is the next section's, so the key was not found and replace stays false.
        if (content[0] != '[') {
            std::string_view k, v;
            SplitKeyLine(content, k, v);
            if (Upper(k) != wanted)
                continue;
            replace = true;
        }
        // Insert before the next header, or replace the matching line and
        // the whole run of line breaks after it (empty lines there vanish);
        // every other byte is written back as it was.
        const uint32_t start = static_cast<uint32_t>(lineStart);
        const uint32_t size = mFile.GetSize();
        std::string old;
        if (size == 0xFFFFFFFF || !ReadRange(start, size, old))
            break;
        // Bytes of old to drop. Inserting drops none. Replacing in "a = 1\r\n\r\nb = 2" finds the
        // first break at 5 and the next text at 9, so "b = 2" follows the new line directly.
        size_t keep = 0;
        if (replace) {
            keep = old.find_first_of("\r\n");
            if (keep != std::string::npos)
                keep = old.find_first_not_of("\r\n", keep);
            // Nothing follows the matching line, so all of old is replaced.
            if (keep == std::string::npos)
                keep = old.size();
        }
        ok = RewriteFrom(start, keyLine + old.substr(keep), old);
        // Headers behind the edit may have moved, so the index is built anew before its next use.
        mIndexed = false;
        break;
    }
    EndOperation();
    return ok;
}

bool cWQIniFile::SetInt(const cWQString& section, const cWQString& key, int32_t value)
{
    if (AsText(section).empty() || AsText(key).empty())
        return false;
    // Makes SetString read the sections again even when the file is kept open.
    mIndexed = false;
    cWQString text;
    text.Sprintf("%d", value);
    return SetString(section, key, text);
}

bool cWQIniFile::SetBinary(const cWQString& section, const cWQString& key, const void* bytes, uint32_t count)
{
    if (count == 0 || bytes == nullptr)
        return false;
    // Two digits a byte and one place for the end: 3 bytes need 7 characters, of which 6 are
    // stored as the value.
    std::vector<char> hex(2 * static_cast<size_t>(count) + 1);
    WQBytesToHex(static_cast<const uint8_t*>(bytes), count, hex.data());
    return SetString(section, key, cWQString(hex.data(), 2 * count));
}

bool cWQIniFile::GetInt(const cWQString& section, const cWQString& key, int32_t& out)
{
    // Set first, so out is 0 on every failure.
    out = 0;
    cWQString value;
    if (!GetString(section, key, value))
        return false;
    // One "%d" number: white space, a sign, at least one digit.
    const char* p = value.CStr();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    uint32_t magnitude = 0;
    // Stops at the first non-digit, so "12ab" gives 12.
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude * 10 + static_cast<uint32_t>(*p - '0');  // wraps like a 32-bit conversion
    // Negated as unsigned, which is defined for every value: "-5" becomes 0xFFFFFFFB and then -5,
    // and "-2147483648" works as well.
    out = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

uint32_t cWQIniFile::GetBinary(const cWQString& section, const cWQString& key, void* buffer, uint32_t size)
{
    cWQString value;
    if (buffer == nullptr || !GetString(section, key, value))
        return 0;
    // Takes no more digits than the buffer has room for, doubling in 64 bits so that a large size
    // cannot wrap. A 12-digit value with size 4 uses 8 digits and returns 4 bytes; the rest is
    // dropped.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(2 * static_cast<uint64_t>(size), value.Length()));
    if (n == 0 || !WQHexToBytes(value.Data(), n, static_cast<uint8_t*>(buffer)))
        return 0;
    return n / 2;
}

// Returns the byte count and a malloc block that the caller must release with free. If the value
// is not found, *out is untouched; on a later failure it is null.
uint32_t cWQIniFile::GetBinaryAlloc(const cWQString& section, const cWQString& key, uint8_t** out)
{
    cWQString value;
    if (out == nullptr || !GetString(section, key, value))
        return 0;
    *out = nullptr;
    const uint32_t length = value.Length();
    // Two digits make a byte, so an odd length cannot be valid hex.
    if (length == 0 || length % 2 != 0)
        return 0;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(length / 2));
    if (block == nullptr)
        return 0;
    if (!WQHexToBytes(value.Data(), length, block)) {
        std::free(block);
        return 0;
    }
    *out = block;
    return length / 2;
}

bool cWQIniFile::EnumKeys(const cWQString& section, EnumCallback callback, uintptr_t context)
{
    if (callback == nullptr)
        return false;
    if (!EnsureIndex() || !EnterSection(Upper(AsText(section)))) {
        EndOperation();
        return false;
    }
    // Collected first and reported after EndOperation, so a callback may use this object again
    // without disturbing the walk.
    std::vector<std::pair<cWQString, cWQString>> pairs;
    cWQString line;
    std::string_view k, v;
    while (NextKeyLine(line, k, v)) {
        // Lines without '=' and keys with an empty value are not reported.
        if (!k.empty() && !v.empty())
            pairs.emplace_back(cWQString(k), cWQString(v));
    }
    // Checked before any callback runs, so a section that could not be read to its end reports
    // nothing at all.
    const bool ok = !mReadFailed;
    EndOperation();
    if (!ok)
        return false;
    for (const auto& [k, v] : pairs)
        callback(k, v, context);
    return true;
}

bool cWQIniFile::EnumSections(EnumCallback callback, uintptr_t context)
{
    if (callback == nullptr)
        return false;
    if (!EnsureIndex()) {
        EndOperation();
        return false;
    }
    // The names are in upper case, as the index keeps them, and are gathered before EndOperation
    // may clear it.
    std::vector<cWQString> names;
    for (const auto& [name, offset] : mIndex)
        names.emplace_back(name);
    EndOperation();
    const cWQString empty;
    for (const cWQString& name : names)
        callback(name, empty, context);
    return true;
}

// False also when the file is missing or cannot be read.
bool cWQIniFile::HasSection(const cWQString& section)
{
    bool found = false;
    if (EnsureIndex())
        found = mIndex.count(Upper(AsText(section))) != 0;
    EndOperation();
    return found;
}
