/*
 * Reads and writes a record as a run of values, in a binary form that hands each one to the record
 * and a text form of fields ended by a separator. Both readers share mPosition and the mSize taken
 * at construction, and check the bounds before asking the record for bytes, except for binary
 * strings. Text reads gather a field without comments and line ends, then scan it if a number is
 * wanted. Writers pass straight to the record and leave mPosition alone. Values are found by
 * position, so reads must follow the order of the writes.
 */
#include "resources/kinds/token_io.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/store/db_record.h"

namespace {

bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // 99 is above the bases 8, 10 and 16, so one comparison with the base ends a number at a
    // foreign character.
    return 99;
}

// Sign, base prefix and digits; unsigned arithmetic wraps, as the original
// scanner's did, so "%lu"-written values above 2^31 read back unchanged.
bool ScanInteger(const char* p, uint64_t* out)
{
    while (IsScanSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    unsigned base = 10;
    uint64_t value = 0;
    bool digits = false;
    if (*p == '0') {
        digits = true;  // the 0 itself, should no digit follow the prefix
        ++p;
        // The prefix counts only with a hexadecimal digit behind it: "0x1F" gives 31, while "0xg"
        // gives the 0 already seen and stops at the x.
        if ((*p == 'x' || *p == 'X') && DigitValue(p[1]) < 16) {
            base = 16;
            ++p;
        } else {
            // A leading 0 means octal, so "010" gives 8 and "09" gives 0, because 9 is no octal
            // digit.
            base = 8;
        }
    }
    for (int d; (d = DigitValue(*p)) < static_cast<int>(base); ++p) {
        value = value * base + static_cast<unsigned>(d);
        digits = true;
    }
    // Text after the digits is ignored, but "", "-" and "xyz" hold no digit and fail with *out
    // untouched.
    if (!digits)
        return false;
    *out = negative ? uint64_t{0} - value : value;
    return true;
}

}  // namespace

// Keeps the low 32 bits, so "-1" gives 4294967295 and "4294967297" gives 1.
bool KXTokenScanInt32(const char* text, uint32_t* out)
{
    uint64_t v = 0;
    if (!ScanInteger(text, &v))
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool KXTokenScanInt64(const char* text, uint64_t* out)
{
    return ScanInteger(text, out);
}

bool KXTokenScanFloat(const char* text, float* out)
{
    const char* p = text;
    while (IsScanSpace(*p))
        ++p;
    // from_chars takes no leading plus, so it is skipped here; the test of p[1] keeps "+-1" from
    // passing as -1.
    if (*p == '+' && p[1] != '-')
        ++p;
    // from_chars never looks at the locale, unlike sscanf's "%f".
    float value = 0;
    auto [end, ec] = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (end == p || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    *out = value;
    return true;
}

cKXTokenIO::cKXTokenIO(cKXDBRecord* record) : mRecord(record)
{
    // The record is used at once, so it must not be null. Its size is not asked for again, even
    // after writes.
    uint32_t size = 0;
    if (mRecord->GetSize(&size))
        mSize = size;
}

// ---- binary form -------------------------------------------------------------

bool cKXTokenBinaryIO::Consume(uint32_t n)
{
    // The 64-bit sum cannot wrap. The end must stay below mSize: with mSize 20 and mPosition 12, 7
    // bytes are granted and 8 refused. The position moves before the record is read and stays
    // moved if that read fails.
    uint64_t next = uint64_t{mPosition} + n;
    if (next >= mSize)
        return false;
    mPosition = static_cast<uint32_t>(next);
    return true;
}

bool cKXTokenBinaryIO::ReadTokenKey(cKXTokenKey* out)
{
    // The id takes 4 bytes, type and count 2 each; claiming all 8 together refuses a short record
    // before out changes.
    if (!Consume(8))
        return false;
    return mRecord->ReadU32(&out->id) && mRecord->ReadU16(&out->type) && mRecord->ReadU16(&out->count);
}

bool cKXTokenBinaryIO::ReadResKey(cKXResKey* out)
{
    return Consume(12) && mRecord->ReadKey(out);
}

bool cKXTokenBinaryIO::ReadString(cWQString& out)
{
    if (!mRecord->ReadString(out))
        return false;
    // The length is known only after the read, so the bytes are counted afterwards: 4 for the
    // length plus the text, 9 for "hello". Unlike Consume, this lets a string end exactly at
    // mSize. On refusal here, out already holds the text.
    uint64_t next = uint64_t{mPosition} + 4 + out.Length();
    if (next > mSize)
        return false;
    mPosition = static_cast<uint32_t>(next);
    return true;
}

bool cKXTokenBinaryIO::ReadF32(float* out) { return Consume(4) && mRecord->ReadFloat(out); }
bool cKXTokenBinaryIO::ReadS64(int64_t* out) { return Consume(8) && mRecord->ReadInt64(out); }
bool cKXTokenBinaryIO::ReadS32(int32_t* out) { return Consume(4) && mRecord->ReadS32(out); }
bool cKXTokenBinaryIO::ReadU32(uint32_t* out) { return Consume(4) && mRecord->ReadU32(out); }
bool cKXTokenBinaryIO::ReadU16(uint16_t* out) { return Consume(2) && mRecord->ReadU16(out); }
bool cKXTokenBinaryIO::ReadU8(uint8_t* out) { return Consume(1) && mRecord->ReadU8(out); }

bool cKXTokenBinaryIO::WriteTokenKey(const cWQStringInterface&, const cKXTokenKey& key)
{
    // All three writes count: a key cut after its id would misread the rest.
    return mRecord->WriteU32(key.id) && mRecord->WriteU16(key.type) && mRecord->WriteU16(key.count);
}

bool cKXTokenBinaryIO::WriteResKey(const cKXResKey& key) { return mRecord->WriteKey(&key); }
bool cKXTokenBinaryIO::WriteString(const cWQStringInterface& value) { return mRecord->WriteString(value); }
bool cKXTokenBinaryIO::WriteF32(float value) { return mRecord->WriteFloat(value); }
bool cKXTokenBinaryIO::WriteS64(int64_t value) { return mRecord->WriteInt64(value); }
bool cKXTokenBinaryIO::WriteS32(int32_t value) { return mRecord->WriteS32(value); }
bool cKXTokenBinaryIO::WriteU32(uint32_t value) { return mRecord->WriteU32(value); }
bool cKXTokenBinaryIO::WriteU16(uint16_t value) { return mRecord->WriteU16(value); }
bool cKXTokenBinaryIO::WriteU8(uint8_t value) { return mRecord->WriteU8(value); }

// ---- text form ---------------------------------------------------------------

bool cKXTokenTextIO::ReadChar(char* out)
{
    // The record's last byte is not handed out: of "5, " the digit and the comma are read, the
    // closing space is not.
    uint64_t next = uint64_t{mPosition} + 1;
    if (next >= mSize)
        return false;
    mPosition = static_cast<uint32_t>(next);
    return mRecord->Read(out, 1);
}

// Uses up the terminator without storing it, and changes out only on success. A terminator inside
// a comment does not end the field: "\r\n 5 ;a,b\r\n," read up to ',' gives "5 ".
bool cKXTokenTextIO::ReadField(cWQString& out, char terminator)
{
    std::string text;
    for (;;) {
        char c = 0;
        if (!ReadChar(&c))
            return false;
        if (c == terminator)
            break;
        if (c == ';') {
            // A comment runs to and includes the next carriage return.
            do {
                if (!ReadChar(&c))
                    return false;
            } while (c != '\r');
            continue;
        }
        if (c == '\n')
            continue;
        // The carriage return alone stands for a line break, so "1\r\n2" becomes "1 2".
        text.push_back(c == '\r' || c == '\t' ? ' ' : c);
    }
    size_t start = text.find_first_not_of(' ');
    out = cWQString(start == std::string::npos ? std::string() : text.substr(start));
    return true;
}

bool cKXTokenTextIO::ReadNumber32(uint32_t* out, char terminator)
{
    cWQString field;
    if (ReadField(field, terminator) && KXTokenScanInt32(field.CStr(), out))
        return true;
    *out = 0;
    return false;
}

bool cKXTokenTextIO::ReadTokenKey(cKXTokenKey* out)
{
    cWQString skipped;
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t count = 0;
    // Skips the name, then takes the numbers: "\r\nfoo[ 7, 3, 2 ]= " gives id 7, type 3 and count
    // 2. out changes only once the '=' is found too.
    if (!ReadField(skipped, '[') || !ReadNumber32(&id, ',') || !ReadNumber32(&type, ',') ||
        !ReadNumber32(&count, ']') || !ReadField(skipped, '='))
        return false;
    out->id = id;
    out->type = static_cast<uint16_t>(type);
    out->count = static_cast<uint16_t>(count);
    return true;
}

bool cKXTokenTextIO::ReadResKey(cKXResKey* out)
{
    return ReadU32(&out->type) && ReadU32(&out->group) && ReadU32(&out->instance);
}

bool cKXTokenTextIO::ReadString(cWQString& out) { return ReadField(out, ','); }

bool cKXTokenTextIO::ReadF32(float* out)
{
    cWQString field;
    if (ReadField(field, ',') && KXTokenScanFloat(field.CStr(), out))
        return true;
    *out = 0;
    return false;
}

bool cKXTokenTextIO::ReadS64(int64_t* out)
{
    cWQString field;
    uint64_t v = 0;
    bool ok = ReadField(field, ',') && KXTokenScanInt64(field.CStr(), &v);
    *out = ok ? static_cast<int64_t>(v) : 0;
    return ok;
}

bool cKXTokenTextIO::ReadS32(int32_t* out)
{
    uint32_t v = 0;
    // The "-5" of WriteS32 scans to 4294967291, and the cast turns it back into -5.
    bool ok = ReadNumber32(&v, ',');
    *out = static_cast<int32_t>(v);
    return ok;
}

bool cKXTokenTextIO::ReadU32(uint32_t* out) { return ReadNumber32(out, ','); }

bool cKXTokenTextIO::ReadU16(uint16_t* out)
{
    uint32_t v = 0;
    bool ok = ReadNumber32(&v, ',');
    *out = static_cast<uint16_t>(v);
    return ok;
}

bool cKXTokenTextIO::ReadU8(uint8_t* out)
{
    uint32_t v = 0;
    bool ok = ReadNumber32(&v, ',');
    *out = static_cast<uint8_t>(v);
    return ok;
}

bool cKXTokenTextIO::WriteText(const char* text, uint32_t length)
{
    return mRecord->Write(text, length);
}

// Numbers are formatted into a small buffer with fixed-width formats (the
// longest is a float's 47 characters); names and string values are copied
// whole, so no length limit applies to them.
bool cKXTokenTextIO::WriteTokenKey(const cWQStringInterface& name, const cKXTokenKey& key)
{
    char numbers[64];
    // The id prints as signed, so 4294967295 becomes -1, which KXTokenScanInt32 wraps back.
    int n = std::snprintf(numbers, sizeof numbers, "[ %" PRId32 ", %d, %d ]= ", static_cast<int32_t>(key.id),
                          static_cast<int>(key.type), static_cast<int>(key.count));
    // Starts each key on a new line; ReadTokenKey drops the break together with the name.
    std::string line = "\r\n";
    line.append(name.CStr());  // "%s" of the name: up to its first NUL
    line.append(numbers, static_cast<size_t>(n));
    return WriteText(line.data(), static_cast<uint32_t>(line.size()));
}

bool cKXTokenTextIO::WriteResKey(const cKXResKey& key)
{
    return WriteU32(key.type) && WriteU32(key.group) && WriteU32(key.instance);
}

bool cKXTokenTextIO::WriteString(const cWQStringInterface& value)
{
    std::string item(value.CStr());
    // The comma ends the field for ReadField, and the space is dropped at the start of the next
    // one. The space also keeps the comma off the record's last byte, which ReadChar refuses.
    item.append(", ");
    return WriteText(item.data(), static_cast<uint32_t>(item.size()));
}

bool cKXTokenTextIO::WriteF32(float value)
{
    char text[96];
    // Six decimals are written, so 0.5 becomes "0.500000, ".
    int n = std::snprintf(text, sizeof text, "%f, ", static_cast<double>(value));
    return WriteText(text, static_cast<uint32_t>(n));
}

bool cKXTokenTextIO::WriteS64(int64_t value)
{
    char text[32];
    int n = std::snprintf(text, sizeof text, "%" PRId64 ", ", value);
    return WriteText(text, static_cast<uint32_t>(n));
}

bool cKXTokenTextIO::WriteS32(int32_t value)
{
    char text[24];
    int n = std::snprintf(text, sizeof text, "%" PRId32 ", ", value);
    return WriteText(text, static_cast<uint32_t>(n));
}

bool cKXTokenTextIO::WriteU32(uint32_t value)
{
    char text[24];
    int n = std::snprintf(text, sizeof text, "%" PRIu32 ", ", value);
    return WriteText(text, static_cast<uint32_t>(n));
}

bool cKXTokenTextIO::WriteU16(uint16_t value) { return WriteU32(value); }
// Widening makes the byte print as digits, not as a character.
bool cKXTokenTextIO::WriteU8(uint8_t value) { return WriteU32(value); }
