#pragma once
// Byte streams: values in a fixed byte form (integers big-endian unless
// switched, floats little-endian, two length-prefixed string forms).
// cWQOutStream discards what it is given and cWQInStream fails every read;
// derived streams supply the sink and the source.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kWQIIDOutStream{0xC51B11CB};  // cWQOutStream*
inline constexpr KXIID kWQIIDInStream{0x051B11BD};   // cWQInStream*

class cWQOutStream;
class cWQInStream;

// Byte reversal and identity, the stream's order functions.
uint16_t WQSwap16(uint16_t v);
uint32_t WQSwap32(uint32_t v);
uint64_t WQSwap64(uint64_t v);

// An object that writes and reads itself through the streams.
class cWQStreamable : public cKXInterface {
public:
    virtual bool WriteToStream(cWQOutStream& stream) = 0;
    virtual bool ReadFromStream(cWQInStream& stream) = 0;
};

class cWQOutStream : public cKXInterface {
public:
    cWQOutStream() : cWQOutStream(false) {}
    cWQOutStream(const cWQOutStream&) = delete;
    cWQOutStream& operator=(const cWQOutStream&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual void ReservedCall() {}
    // Integers of 16 bits and more go through the order function of their
    // width; floats are always little-endian.
    virtual void Put(int8_t v);
    virtual void Put(uint8_t v);
    virtual void Put(int16_t v);
    virtual void Put(uint16_t v);
    virtual void Put(int32_t v);
    virtual void Put(uint32_t v);
    virtual void Put(int64_t v);
    virtual void Put(uint64_t v);
    virtual void Put(float v);
    virtual void Put(double v);
    // One length byte, then the characters; longer texts are clamped to 255.
    virtual void PutCString(const char* text);
    // A variable-length length (seven bits a byte, low group first), then the characters.
    virtual void PutString(const cWQStringInterface& text);
    virtual bool PutObject(cWQStreamable& object);
    // The sink; this class discards the bytes.
    virtual void Write(const void* bytes, uint32_t count);
    virtual cWQOutStream& operator<<(cWQStreamable& object);
    virtual cWQOutStream& operator<<(const cWQStringInterface& text);
    virtual cWQOutStream& operator<<(const char* text);
    virtual cWQOutStream& operator<<(double v);
    virtual cWQOutStream& operator<<(float v);
    virtual cWQOutStream& operator<<(uint64_t v);
    virtual cWQOutStream& operator<<(int64_t v);
    virtual cWQOutStream& operator<<(uint32_t v);
    virtual cWQOutStream& operator<<(int32_t v);
    virtual cWQOutStream& operator<<(uint16_t v);
    virtual cWQOutStream& operator<<(int16_t v);
    virtual cWQOutStream& operator<<(uint8_t v);
    virtual cWQOutStream& operator<<(int8_t v);
    virtual ~cWQOutStream() = default;
    // true: the processor's own order (little-endian); false: big-endian.
    virtual bool SetByteOrder(bool native);
    // Back to the order of a new stream (big-endian).
    virtual bool ResetByteOrder();

protected:
    explicit cWQOutStream(bool native);

    uint32_t mRefCount = 0;
    uint16_t (*mOrder16)(uint16_t) = nullptr;
    uint32_t (*mOrder32)(uint32_t) = nullptr;
    uint64_t (*mOrder64)(uint64_t) = nullptr;
};

class cWQInStream : public cKXInterface {
public:
    cWQInStream() : cWQInStream(false) {}
    cWQInStream(const cWQInStream&) = delete;
    cWQInStream& operator=(const cWQInStream&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Sets the fail flag.
    virtual void ReservedCall(uint32_t word);
    virtual void Get(int8_t& v);
    virtual void Get(uint8_t& v);
    virtual void Get(int16_t& v);
    virtual void Get(uint16_t& v);
    virtual void Get(int32_t& v);
    virtual void Get(uint32_t& v);
    virtual void Get(int64_t& v);
    virtual void Get(uint64_t& v);
    virtual void Get(float& v);
    virtual void Get(double& v);
    // Reads a length byte and at most maximum characters; buffer holds maximum + 1.
    virtual void GetCString(char* buffer, uint32_t maximum);
    // Appends to target; a failed or corrupt length leaves it untouched.
    virtual void GetString(cWQStringInterface& target);
    virtual bool GetObject(cWQStreamable& object);
    // The source; this class reads nothing and fails.
    virtual void Read(void* bytes, uint32_t count);
    virtual bool IsFailed() { return mFailed; }
    virtual cWQInStream& operator>>(cWQStreamable& object);
    virtual cWQInStream& operator>>(cWQStringInterface& text);
    virtual cWQInStream& operator>>(double& v);
    virtual cWQInStream& operator>>(float& v);
    virtual cWQInStream& operator>>(uint64_t& v);
    virtual cWQInStream& operator>>(int64_t& v);
    virtual cWQInStream& operator>>(uint32_t& v);
    virtual cWQInStream& operator>>(int32_t& v);
    virtual cWQInStream& operator>>(uint16_t& v);
    virtual cWQInStream& operator>>(int16_t& v);
    virtual cWQInStream& operator>>(uint8_t& v);
    virtual cWQInStream& operator>>(int8_t& v);
    virtual ~cWQInStream() = default;
    virtual bool SetByteOrder(bool native);
    virtual bool ResetByteOrder();

protected:
    explicit cWQInStream(bool native);
    void SetFailed() { mFailed = true; }

    uint32_t mRefCount = 0;
    uint16_t (*mOrder16)(uint16_t) = nullptr;
    uint32_t (*mOrder32)(uint32_t) = nullptr;
    uint64_t (*mOrder64)(uint64_t) = nullptr;
    bool mFailed = false;
};

// Writes every value as text; derived streams say where the text goes
// (PutCString) and what ReservedCall does. Integers carry no byte order here.
class cWQTextOutStream : public cWQOutStream {
public:
    cWQTextOutStream() = default;

    void Put(int8_t v) override;
    void Put(uint8_t v) override;
    void Put(int16_t v) override;
    void Put(uint16_t v) override;
    void Put(int32_t v) override;
    void Put(uint32_t v) override;
    void Put(int64_t v) override;
    void Put(uint64_t v) override;
    void Put(float v) override;
    void Put(double v) override;
    // Where the text goes; every other operation ends here. Left to the
    // derived stream: the base class's length-byte form would call Write,
    // which here dumps through PutCString again.
    void PutCString(const char* text) override = 0;
    // The characters alone, without a length.
    void PutString(const cWQStringInterface& text) override;
    // A hexadecimal dump of the bytes.
    void Write(const void* bytes, uint32_t count) override;
};
