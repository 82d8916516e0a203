#pragma once
// cWQIniFile: a text settings file of "[Section]" headers and "Key = Value"
// lines, read straight from the file through an index of section offsets and
// changed by rewriting the file from the changed line to its end. Every
// other byte of the file stays as it was.
//
// Names of sections and keys compare without regard to the case of A-Z;
// lines end at any run of CR and LF; leading spaces (not tabs) are ignored;
// lines starting with ';' are comments. Written lines end in CR LF.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/files/file.h"
#include "foundation/text/string_object.h"

class cWQIniFile {
public:
    // Called once per key or section; context is the caller's word.
    using EnumCallback = void (*)(const cWQString& key, const cWQString& value, uintptr_t context);

    cWQIniFile() = default;
    explicit cWQIniFile(const cWQString& path) : mPath(path) {}
    cWQIniFile(const cWQIniFile&) = delete;
    cWQIniFile& operator=(const cWQIniFile&) = delete;

    virtual ~cWQIniFile();
    virtual cWQString* GetPath() { return &mPath; }
    // Closes the old file and drops its index first.
    virtual void SetPath(const cWQString& path);
    // Closes the file and drops the index. Always true.
    virtual bool Close();
    // Replaces the key's line, adds it to its section, or adds the section
    // (creating the file when missing). False for an empty section or key,
    // a text holding a line break, and whenever the file could not be read
    // or written; a failed write puts the file's old bytes back.
    virtual bool SetString(const cWQString& section, const cWQString& key, const cWQString& value);
    // The value without its leading and trailing spaces; out is untouched
    // when false.
    virtual bool GetString(const cWQString& section, const cWQString& key, cWQStringInterface& out);
    virtual bool SetInt(const cWQString& section, const cWQString& key, int32_t value);
    // The bytes as upper-case hexadecimal text; false for no bytes.
    virtual bool SetBinary(const cWQString& section, const cWQString& key, const void* bytes, uint32_t count);
    // True only when the value starts with a decimal number (text after it
    // is ignored); out is 0 otherwise.
    virtual bool GetInt(const cWQString& section, const cWQString& key, int32_t& out);
    // Decodes at most size bytes; 0 when the key is missing or a digit is
    // bad.
    virtual uint32_t GetBinary(const cWQString& section, const cWQString& key, void* buffer, uint32_t size);
    // A new block (free it with std::free) of the decoded bytes and their
    // count. Missing key: 0, out untouched. An empty or odd-length value or a
    // bad digit: 0 and a null block.
    virtual uint32_t GetBinaryAlloc(const cWQString& section, const cWQString& key, uint8_t** out);
    // The section's non-empty keys with non-empty values, in file order, keys
    // as written.
    virtual bool EnumKeys(const cWQString& section, EnumCallback callback, uintptr_t context);
    // The section names in upper case, ascending byte order, with an empty
    // value.
    virtual bool EnumSections(EnumCallback callback, uintptr_t context);
    virtual bool HasSection(const cWQString& section);
    // Off: every operation closes the file and drops the index at its end.
    // Always true.
    virtual bool SetKeepOpen(bool keepOpen);
    virtual bool BuildIndex();
    // The next line from the file's position; the position then lies after
    // the line's whole run of line breaks. False at the end of the file.
    virtual bool ReadLine(cWQString& out);
    // Reading: shared for reading, the file must exist. Writing: exclusive,
    // created when missing. A file that exists but will not open (locked)
    // is tried again for about three seconds.
    virtual bool OpenFile(bool forWriting);

    bool IsKeepOpen() const { return mKeepOpen; }
    bool IsIndexed() const { return mIndexed; }
    bool IsFileOpen() { return mFile.IsOpen(); }

private:
    // The index, built again when it is stale or the file is closed.
    bool EnsureIndex();
    // Closes and drops the index unless the file is kept open.
    void EndOperation();
    // Seeks to the section's header and reads past it; false when the
    // section is unknown or the header cannot be read.
    bool EnterSection(const std::string& upperSection);
    // Reads on to the next key line of the section entered and splits it;
    // false at the next section header or the end of the file.
    bool NextKeyLine(cWQString& line, std::string_view& key, std::string_view& value);
    bool ReadRange(uint32_t from, uint32_t to, std::string& out);
    // Writes text at offset and ends the file after it; on failure tries to
    // put the old bytes back.
    bool RewriteFrom(uint32_t offset, const std::string& text, const std::string& old);
    bool WriteAll(const std::string& text);

    cWQString mPath;
    bool mKeepOpen = true;
    bool mIndexed = false;
    // Upper-case section name to the offset of its header line.
    std::map<std::string, int32_t> mIndex;
    cWQFile mFile;
    // Set when a read failed (not at the end of the file) since it was
    // last cleared.
    bool mReadFailed = false;
};
