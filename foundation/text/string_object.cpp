/*
 * Implements a reference-counted byte string on top of std::string, together with conversions
 * between text, numbers and hex digits. The length travels beside the characters through the
 * interface, so zero bytes inside a text survive Assign, AssignString and IsEqual, while calls
 * that take only a char pointer stop at the first zero. Left, Right and Mid return new values;
 * Split, Sprintf and the case and trim calls change the object in place. Heap strings come from
 * WQNewString and end with the Release that drops the last reference.
 */
#include "foundation/text/string_object.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/locale/c_locale.h"

cWQString::cWQString(const cWQString& source, uint32_t position, uint32_t count)
{
    if (position > source.Length())
        throw std::out_of_range("cWQString: substring position out of range");
    mText = source.mText.substr(position, count);
}

// Only the text is copied. The reference count stays, because it counts the holders of this
// object.
cWQString& cWQString::operator=(const cWQString& other)
{
    if (this != &other)
        mText = other.mText;
    return *this;
}

// The pointer is cast to the requested interface before it is stored, since void* keeps no type. A
// match adds a reference the caller must release; an unknown id leaves *out untouched.
bool cWQString::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(this);
    else if (iid == kWQIIDString)
        *out = static_cast<cWQStringInterface*>(this);
    else
        return false;
    AddRef();
    return true;
}

uint32_t cWQString::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQString::Release()
{
    // Counts 0 and 1 both delete, so a string on the stack or inside another object must not get
    // here.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

void cWQString::Assign(const char* chars, uint32_t length)
{
    mText.assign(chars, length);
}

void cWQString::AssignCString(const char* text)
{
    // Copy first: the source may point into our own characters.
    std::string copy(text != nullptr ? text : "");
    mText.swap(copy);
}

bool cWQString::IsEqual(const cWQStringInterface& other) const
{
    return other.Length() == Length() && std::memcmp(other.Data(), mText.data(), mText.size()) == 0;
}

void cWQString::AssignString(const cWQStringInterface& other)
{
    Assign(other.CStr(), other.Length());
}

cWQString& cWQString::AppendCString(const char* text)
{
    if (text != nullptr)
        mText.append(text);
    return *this;
}

cWQString cWQString::Left(uint32_t n) const
{
    return cWQString(mText.substr(0, n));
}

cWQString cWQString::Right(uint32_t n) const
{
    // Keeps size - n from wrapping below zero. For "hello" and n = 2 the cut starts at 3 and gives
    // "lo".
    if (n >= mText.size())
        return *this;
    return cWQString(mText.substr(mText.size() - n));
}

cWQString cWQString::Mid(uint32_t position, uint32_t count) const
{
    // A position past the end gives an empty string here, where the substring constructor throws.
    if (position >= mText.size())
        return cWQString();
    return cWQString(mText.substr(position, count));
}

// Repeated calls peel off pieces: "a,b" returns "a" and keeps "b", and the next call returns empty
// and still keeps "b". A leading separator also returns empty but shortens the text. A null or
// empty separator returns a full copy and changes nothing.
cWQString cWQString::Split(const char* separator)
{
    if (separator == nullptr || *separator == 0)
        return *this;
    const size_t p = mText.find(separator);
    if (p == std::string::npos)
        return cWQString();
    cWQString before(mText.substr(0, p));
    mText.erase(0, p + std::strlen(separator));
    return before;
}

bool cWQString::StartsWith(const char* bytes, uint32_t n) const
{
    if (n > mText.size())
        return false;
    return n == 0 || std::memcmp(mText.data(), bytes, n) == 0;
}

bool cWQString::EndsWith(const char* bytes, uint32_t n) const
{
    if (n > mText.size())
        return false;
    return n == 0 || std::memcmp(mText.data() + mText.size() - n, bytes, n) == 0;
}

void cWQString::MakeLower()
{
    // Bytes after an embedded zero keep their case. The uint8_t cast keeps bytes above 127 from
    // turning negative.
    for (char& c : mText) {
        if (c == 0)
            break;
        c = static_cast<char>(plat::CLocaleToLower(static_cast<uint8_t>(c)));
    }
}

void cWQString::MakeUpper()
{
    for (char& c : mText) {
        if (c == 0)
            break;
        c = static_cast<char>(plat::CLocaleToUpper(static_cast<uint8_t>(c)));
    }
}

void cWQString::TrimLeft()
{
    mText.erase(0, mText.find_first_not_of(' '));
}

void cWQString::TrimRight()
{
    const size_t last = mText.find_last_not_of(' ');
    // For "ab  " last is 1 and the erase starts at 2; a text of blanks only is erased from 0.
    mText.erase(last == std::string::npos ? 0 : last + 1);
}

void cWQString::Trim()
{
    TrimLeft();
    TrimRight();
}

cWQString& cWQString::Sprintf(const char* format, ...)
{
    // Formatted into a buffer of its own first: the arguments may point into
    // this string's own characters.
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int produced = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (produced < 0) {
        va_end(again);
        mText.clear();
        return *this;
    }
    // The result excludes the terminator: 511 characters fit the buffer, 512 need the second pass.
    if (static_cast<size_t>(produced) < sizeof small) {
        va_end(again);
        mText.assign(small, static_cast<size_t>(produced));
        return *this;
    }
    // Longer output is cut at kSprintfLimit characters.
    const size_t kept = std::min<size_t>(static_cast<size_t>(produced), kSprintfLimit);
    std::string text(kept, '\0');
    // The extra byte is the terminator, which lands on the string's own closing zero.
    std::vsnprintf(text.data(), kept + 1, format, again);
    va_end(again);
    mText.swap(text);
    return *this;
}

cWQString* WQNewString(std::string_view text)
{
    cWQString* s = new cWQString(text);
    s->AddRef();
    return s;
}

uint32_t WQTextToUInt(const char* text)
{
    if (text == nullptr)
        return 0;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
    } else {
        // One hex letter anywhere in the text selects base 16: "12ab" gives 4779, and "12" gives
        // 12.
        for (const char* p = text; *p != 0; ++p) {
            if (std::isxdigit(static_cast<unsigned char>(*p)) && !std::isdigit(static_cast<unsigned char>(*p))) {
                base = 16;
                break;
            }
        }
    }
    // The conversion of a 32-bit strtoul: white space and a sign first, the
    // saturated maximum when out of range, a negated value when signed.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // strtoull would itself accept more blanks or a second sign, so "--5" and "- 5" are turned
    // away here and give 0.
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+')
        return 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, base);
    // Tested before the sign is applied. "-1" has magnitude 1 and becomes 4294967295 by unsigned
    // wrap-around.
    if (magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

// The caller provides 2 * n + 1 bytes; with n = 0 only the terminator is written.
void WQBytesToHex(const uint8_t* bytes, uint32_t n, char* out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    out[2 * n] = 0;
}

namespace {
int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}  // namespace

// The caller provides (length + 1) / 2 bytes. A bad digit counts as 0 and the loop goes on, so out
// is filled even when the result is false: "4G" gives 0x40.
bool WQHexToBytes(const char* chars, uint32_t length, uint8_t* out)
{
    bool ok = true;
    auto digit = [&ok](char c) {
        const int value = HexDigit(static_cast<unsigned char>(c));
        if (value >= 0)
            return value;
        ok = false;
        return 0;
    };
    for (uint32_t i = 0; i < length / 2; ++i) {
        const int high = digit(chars[2 * i]);
        const int low = digit(chars[2 * i + 1]);
        out[i] = static_cast<uint8_t>((high << 4) | low);
    }
    // An odd last digit is a high nibble whose low nibble is missing.
    if ((length & 1) != 0) {
        // "ABC" gives 0xAB, 0xC0 and false.
        out[length / 2] = static_cast<uint8_t>(digit(chars[length - 1]) << 4);
        ok = false;
    }
    return ok;
}
