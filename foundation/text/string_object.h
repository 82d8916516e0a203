#pragma once
// cWQString: the reference-counted 8-bit string that crosses every interface.
//
// Lives either as a plain value (count 0, never released) or on the heap,
// handed out through a cWQStringInterface out pointer with one reference.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/com/interface.h"

inline constexpr KXIID kWQIIDString{0x69};  // cWQStringInterface*

class cWQStringInterface : public cKXInterface {
public:
    virtual void Assign(const char* chars, uint32_t length) = 0;
    virtual void AssignCString(const char* text) = 0;
    virtual const char* CStr() const = 0;
    virtual const char* Data() const = 0;
    virtual uint32_t Length() const = 0;
    virtual bool IsEqual(const cWQStringInterface& other) const = 0;
    virtual void AssignString(const cWQStringInterface& other) = 0;
    virtual cWQStringInterface& AppendCString(const char* text) = 0;
    virtual ~cWQStringInterface() = default;

    std::string_view View() const { return {Data(), Length()}; }
};

class cWQString : public cWQStringInterface {
public:
    cWQString() = default;
    cWQString(const char* text) : mText(text != nullptr ? text : "") {}
    cWQString(const char* chars, uint32_t length) : mText(chars, length) {}
    cWQString(const std::string& text) : mText(text) {}
    cWQString(std::string_view text) : mText(text) {}
    cWQString(const cWQString& other) : cWQStringInterface(), mText(other.mText) {}
    cWQString(const cWQStringInterface& other) : mText(other.Data(), other.Length()) {}
    // Throws std::out_of_range when position exceeds the source length.
    cWQString(const cWQString& source, uint32_t position, uint32_t count);

    cWQString& operator=(const cWQString& other);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    void Assign(const char* chars, uint32_t length) override;
    void AssignCString(const char* text) override;
    const char* CStr() const override { return mText.c_str(); }
    const char* Data() const override { return mText.c_str(); }
    uint32_t Length() const override { return static_cast<uint32_t>(mText.size()); }
    bool IsEqual(const cWQStringInterface& other) const override;
    void AssignString(const cWQStringInterface& other) override;
    cWQString& AppendCString(const char* text) override;
    ~cWQString() override = default;

    cWQString Left(uint32_t n) const;
    cWQString Right(uint32_t n) const;
    cWQString Mid(uint32_t position, uint32_t count) const;
    // Cuts the text at the first separator: returns what lies before it and
    // keeps what follows. Without a match: returns empty, keeps the text.
    cWQString Split(const char* separator);
    bool StartsWith(const char* bytes, uint32_t n) const;
    bool EndsWith(const char* bytes, uint32_t n) const;
    void MakeLower();
    void MakeUpper();
    void TrimLeft();
    void TrimRight();
    void Trim();
    // printf into at most kSprintfLimit characters; longer output is cut there.
    static constexpr uint32_t kSprintfLimit = 32768;
    cWQString& Sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& Std() const { return mText; }
    bool operator==(const cWQString& other) const { return mText == other.mText; }
    bool operator==(const char* other) const { return mText == (other != nullptr ? other : ""); }

private:
    std::string mText;
    uint32_t mRefCount = 0;
};

// A new heap string with one reference for an out pointer.
cWQString* WQNewString(std::string_view text);

// Free functions of number-text conversion.
uint32_t WQTextToUInt(const char* text);
void WQBytesToHex(const uint8_t* bytes, uint32_t n, char* out);
bool WQHexToBytes(const char* chars, uint32_t length, uint8_t* out);
