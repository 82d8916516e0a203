#pragma once
// Token records: numbered, typed entries stored in a record either as text
// ("TKT1", readable lines) or binary ("TKB1"). cKXTokenTextIO and
// cKXTokenBinaryIO move single items in and out of the record; the token
// resource drives them entry by entry.

#include <cstdint>

#include "foundation/text/string_object.h"
#include "resources/store/res_key.h"

class cKXDBRecord;

// The record tags, as the u32 the record stores (the letters in order).
inline constexpr uint32_t kKXTokenTagText = 0x31544B54;    // "TKT1"
inline constexpr uint32_t kKXTokenTagBinary = 0x31424B54;  // "TKB1"

// Value type codes of an entry.
enum KXTokenType : uint16_t {
    kKXTokenU8 = 1,
    kKXTokenU16 = 2,
    kKXTokenU32 = 3,
    kKXTokenS32 = 4,
    kKXTokenF32 = 5,
    kKXTokenS64 = 6,
    kKXTokenString = 7,
    kKXTokenResKey = 8,
};

// Id 1 is the end record.
inline constexpr uint32_t kKXTokenEndID = 1;

struct cKXTokenKey {
    uint32_t id = 0;
    uint16_t type = 0;
    uint16_t count = 0;

    bool operator==(const cKXTokenKey&) const = default;
};

// The end record's key and name.
inline constexpr cKXTokenKey kKXTokenEndKey{kKXTokenEndID, kKXTokenU32, 1};
inline constexpr const char* kKXTokenEndName = "TK_TKR_End";

class cKXTokenIO {
public:
    // The record is borrowed for the object's life; the tag counts as read.
    explicit cKXTokenIO(cKXDBRecord* record);
    virtual ~cKXTokenIO() = default;
    cKXTokenIO(const cKXTokenIO&) = delete;
    cKXTokenIO& operator=(const cKXTokenIO&) = delete;

    virtual bool ReadTokenKey(cKXTokenKey* out) = 0;
    virtual bool ReadResKey(cKXResKey* out) = 0;
    virtual bool ReadString(cWQString& out) = 0;
    virtual bool ReadF32(float* out) = 0;
    virtual bool ReadS64(int64_t* out) = 0;
    virtual bool ReadS32(int32_t* out) = 0;
    virtual bool ReadU32(uint32_t* out) = 0;
    virtual bool ReadU16(uint16_t* out) = 0;
    virtual bool ReadU8(uint8_t* out) = 0;
    virtual bool WriteTokenKey(const cWQStringInterface& name, const cKXTokenKey& key) = 0;
    virtual bool WriteResKey(const cKXResKey& key) = 0;
    virtual bool WriteString(const cWQStringInterface& value) = 0;
    virtual bool WriteF32(float value) = 0;
    virtual bool WriteS64(int64_t value) = 0;
    virtual bool WriteS32(int32_t value) = 0;
    virtual bool WriteU32(uint32_t value) = 0;
    virtual bool WriteU16(uint16_t value) = 0;
    virtual bool WriteU8(uint8_t value) = 0;

protected:
    cKXDBRecord* mRecord;
    // Bytes consumed, only for the read guards.
    uint32_t mPosition = 4;
    uint32_t mSize = 0;
};

class cKXTokenBinaryIO : public cKXTokenIO {
public:
    using cKXTokenIO::cKXTokenIO;

    bool ReadTokenKey(cKXTokenKey* out) override;
    bool ReadResKey(cKXResKey* out) override;
    bool ReadString(cWQString& out) override;
    bool ReadF32(float* out) override;
    bool ReadS64(int64_t* out) override;
    bool ReadS32(int32_t* out) override;
    bool ReadU32(uint32_t* out) override;
    bool ReadU16(uint16_t* out) override;
    bool ReadU8(uint8_t* out) override;
    bool WriteTokenKey(const cWQStringInterface& name, const cKXTokenKey& key) override;
    bool WriteResKey(const cKXResKey& key) override;
    bool WriteString(const cWQStringInterface& value) override;
    bool WriteF32(float value) override;
    bool WriteS64(int64_t value) override;
    bool WriteS32(int32_t value) override;
    bool WriteU32(uint32_t value) override;
    bool WriteU16(uint16_t value) override;
    bool WriteU8(uint8_t value) override;

private:
    // Counts an item of n bytes as consumed; false when it would reach the end.
    bool Consume(uint32_t n);
};

class cKXTokenTextIO : public cKXTokenIO {
public:
    using cKXTokenIO::cKXTokenIO;

    bool ReadTokenKey(cKXTokenKey* out) override;
    bool ReadResKey(cKXResKey* out) override;
    bool ReadString(cWQString& out) override;
    bool ReadF32(float* out) override;
    bool ReadS64(int64_t* out) override;
    bool ReadS32(int32_t* out) override;
    bool ReadU32(uint32_t* out) override;
    bool ReadU16(uint16_t* out) override;
    bool ReadU8(uint8_t* out) override;
    bool WriteTokenKey(const cWQStringInterface& name, const cKXTokenKey& key) override;
    bool WriteResKey(const cKXResKey& key) override;
    bool WriteString(const cWQStringInterface& value) override;
    bool WriteF32(float value) override;
    bool WriteS64(int64_t value) override;
    bool WriteS32(int32_t value) override;
    bool WriteU32(uint32_t value) override;
    bool WriteU16(uint16_t value) override;
    bool WriteU8(uint8_t value) override;

    // The field up to the terminator, comments dropped, leading blanks removed.
    bool ReadField(cWQString& out, char terminator);

private:
    bool ReadChar(char* out);
    // A 32-bit number of a field up to the terminator; 0 and false when the
    // field holds none.
    bool ReadNumber32(uint32_t* out, char terminator);
    bool WriteText(const char* text, uint32_t length);
};

// The number scans of the text form, on 32 and 64 bits whatever the host's
// long: optional blanks and sign, then "0x" hexadecimal, "0" octal or decimal;
// the value wraps modulo 2^bits; characters after the number are ignored.
// False when no digit stands at the start.
bool KXTokenScanInt32(const char* text, uint32_t* out);
bool KXTokenScanInt64(const char* text, uint64_t* out);
bool KXTokenScanFloat(const char* text, float* out);
