#pragma once
// The LZ codec of the 0x10FB stream: a byte-oriented LZ77 with a 128 KB
// window.
//
// Stream: tag 0x10FB (2 bytes big-endian; a reader also takes 0x11FB, which
// is followed by 3 bytes it skips), the uncompressed size (3 bytes
// big-endian), then codes, each followed by its literal bytes, up to and
// including a stop code. The encoder's choices are fixed: the same input
// always gives the same bytes, whoever wrote them.

#include <cstdint>

// Largest input the 3-byte size field can describe.
inline constexpr uint32_t kWQLZMaxSize = 0xFFFFFF;

// Header bytes the encoder writes (tag and size).
inline constexpr uint32_t kWQLZHeaderSize = 5;

// The most bytes a stream of streamSize bytes can decode to: no code gives
// more than 257 bytes for each of its own (a 4-byte code copies at most
// 1028). A size field claiming more belongs to a stream that breaks off, so
// readers check it before allocating for it.
constexpr uint64_t WQLZMostDecodedSize(uint32_t streamSize) { return uint64_t{streamSize} * 257; }

// Compresses size bytes into destination, which must hold
// size * 10 / 9 + 1000 bytes. Quick matching (only the positions searched,
// the first of each match, are candidates later) when options is given and
// *options is not 0.
// Returns the bytes written, header included; 0 and nothing written when size
// is negative, 16 MiB or more, or the source is null while size is not 0, or
// the encoder's tables cannot be had.
int32_t WQLZCompress(const void* source, int32_t size, void* destination, const uint32_t* options);

// Decodes the stream of sourceSize bytes into destination, which holds
// destinationCapacity bytes. Returns the uncompressed size from the header and
// stores the stream bytes read (header included) in *consumed when consumed is
// given. Returns 0 (and *consumed 0) for a null source and for a stream that
// does not begin 10 FB or 11 FB, is truncated, copies from before the start of the output, or does not decode
// to exactly the size in its header within destinationCapacity bytes. Never
// reads or writes outside the two buffers.
uint32_t WQLZDecompress(const void* source, uint32_t sourceSize, uint32_t* consumed, void* destination,
                        uint32_t destinationCapacity);

// The size field of a stream of streamSize bytes: at offset 2 when it begins
// 10 FB, at offset 5 when it begins 11 FB. 0 for any other beginning and when
// the field lies outside the stream; the decoder reads the same field, and
// what it returns for a stream it accepts is this size.
uint32_t WQLZGetUncompressedSize(const void* stream, uint32_t streamSize);

// Big-endian value of count (0 to 4) bytes.
uint32_t WQLZReadBE(const uint8_t* bytes, uint32_t count);

// The low count (0 to 4) bytes of value, big-endian.
void WQLZWriteBE(uint8_t* destination, uint32_t value, uint32_t count);

// Number of equal leading bytes of a and b, at most maximum; both must hold
// maximum bytes.
uint32_t WQLZMatchLength(const uint8_t* a, const uint8_t* b, uint32_t maximum);
