// Buffered read streams and unbuffered write streams over runtime-library
// files, and read streams over a block of memory (for data that never was a
// file, and for feeding the readers arbitrary bytes).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "codecs/imavex.h"
#include "platform/fs/file_system.h"

namespace {
// Gives the codecs one stream type over a file, the standard input or output, or a block of
// memory. The open functions build it through NewStream, and reading, writing and seeking then
// branch on its writing flag and memory pointer. File reads pass through an internal buffer, so
// the file's own offset runs ahead of the stream's position by the bytes still unread; reading and
// seeking both have to keep that relation. Writes go straight to the file and track the largest
// position reached as the size. ImavexStreamClose ends all kinds and releases the block.
constexpr int32_t kBufferSize = 8192;
}

// position is the offset the caller sees, and for buffered reads it matches readPtr, not the
// file's offset. The buffer is empty when readPtr equals readEnd. A non-null memory marks a memory
// stream, whose file is null.
struct ImavexStream {
    std::FILE* file;
    int32_t position;
    int32_t size;
    uint8_t* readPtr;
    uint8_t* readEnd;
    int32_t writing;
    const uint8_t* memory;  // a memory stream's bytes (no file)
    bool console;
    uint8_t buffer[kBufferSize];
};

namespace {

// Tests the prefix alone and is case-sensitive: "con:x" is the console, "CON:" is treated as a
// path.
bool IsConsole(const char* name) { return std::strncmp(name, "con:", 4) == 0; }

std::FILE* OpenHostFile(const char* name, const char* mode)
{
    std::string host;
    if (!plat::MapPath(name, &host))
        return nullptr;
    return std::fopen(host.c_str(), mode);
}

ImavexStream* NewStream(std::FILE* file, int32_t writing)
{
    void* block = ialloc(static_cast<int32_t>(sizeof(ImavexStream)));
    if (block == nullptr)
        return nullptr;
    // The parentheses zero all fields, so position, size, memory and console need no setting here;
    // the open functions fill in what differs.
    ImavexStream* s = new (block) ImavexStream();
    s->file = file;
    s->readPtr = s->buffer;
    s->readEnd = s->buffer;
    s->writing = writing;
    return s;
}

}  // namespace

ImavexStream* ImavexStreamOpenRead(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const bool console = IsConsole(name);
    std::FILE* file = console ? stdin : OpenHostFile(name, "rb");
    if (file == nullptr)
        return nullptr;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        // Back to the start, so that the file's offset agrees with position 0 before the first
        // refill.
        std::fseek(file, 0, SEEK_SET);
    }
    // Positions are 32-bit: a larger file is not one of ours.
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
        // The standard input was not opened here, so it is left open when the stream is refused.
        if (!console)
            std::fclose(file);
        return nullptr;
    }
    ImavexStream* s = NewStream(file, 0);
    if (s == nullptr) {
        if (!console)
            std::fclose(file);
        return nullptr;
    }
    s->size = static_cast<int32_t>(size);
    s->console = console;
    return s;
}

ImavexStream* ImavexStreamOpenWrite(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const bool console = IsConsole(name);
    std::FILE* file = stdout;
    if (!console) {
        // Read and write access is tried first, then write access alone. Either mode empties an
        // existing file.
        file = OpenHostFile(name, "w+b");
        if (file == nullptr)
            file = OpenHostFile(name, "wb");
    }
    if (file == nullptr)
        return nullptr;
    ImavexStream* s = NewStream(file, 1);
    if (s == nullptr) {
        if (!console)
            std::fclose(file);
        return nullptr;
    }
    s->console = console;
    return s;
}

ImavexStream* ImavexStreamOpenMemory(const uint8_t* bytes, size_t size)
{
    if ((bytes == nullptr && size != 0) || size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return nullptr;
    ImavexStream* s = NewStream(nullptr, 0);
    if (s == nullptr)
        return nullptr;
    // An empty block may come with a null pointer. Pointing at the stream's own buffer keeps
    // memory non-null, so reads and seeks never turn to the null file.
    s->memory = bytes != nullptr ? bytes : s->buffer;
    s->size = static_cast<int32_t>(size);
    return s;
}

// Returns 1 only if the file closed or flushed without error and the block was released; the block
// is given back even when the file step fails. A null stream counts as closed.
int32_t ImavexStreamClose(ImavexStream* stream)
{
    if (stream == nullptr)
        return 1;
    bool ok = true;
    if (stream->file != nullptr) {
        if (stream->console)
            ok = std::fflush(stream->file) == 0;
        else
            ok = std::fclose(stream->file) == 0;
    }
    // The stream was built by placement new in an ialloc block, so it is destroyed by hand and
    // then released with ifree rather than delete.
    stream->~ImavexStream();
    const bool released = ifree(stream) == 1;
    return ok && released ? 1 : 0;
}

int32_t ImavexStreamRead(ImavexStream* stream, void* bytes, int32_t count)
{
    if (stream == nullptr || bytes == nullptr || count < 1 || stream->writing)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(bytes);
    if (stream->memory != nullptr) {
        const int32_t n = std::min(count, stream->size - stream->position);
        if (n <= 0)
            return 0;
        std::memcpy(out, stream->memory + stream->position, static_cast<size_t>(n));
        stream->position += n;
        return n;
    }
    int32_t done = 0;
    while (done < count) {
        if (stream->readPtr == stream->readEnd) {
            // Never asks for bytes past the size measured at opening. The subtraction is right
            // because the buffer is empty here, so position equals the file's offset.
            const int32_t want = std::min(kBufferSize, stream->size - stream->position);
            if (want < 1)
                break;
            const size_t got = std::fread(stream->buffer, 1, static_cast<size_t>(want), stream->file);
            if (got == 0)
                break;
            stream->readPtr = stream->buffer;
            stream->readEnd = stream->buffer + got;
        }
        // A request may span several refills. With 100 bytes left in the buffer and 300 wanted,
        // the first pass copies 100 and the next refills. The result is short if the data ends
        // first.
        const int32_t n = std::min(count - done, static_cast<int32_t>(stream->readEnd - stream->readPtr));
        std::memcpy(out + done, stream->readPtr, static_cast<size_t>(n));
        stream->readPtr += n;
        stream->position += n;
        done += n;
    }
    return done;
}

bool ImavexStreamReadAll(ImavexStream* stream, void* bytes, int32_t count)
{
    // A count of zero succeeds without touching the stream, even a null one; a negative count
    // fails.
    return count == 0 || (count > 0 && ImavexStreamRead(stream, bytes, count) == count);
}

int32_t ImavexStreamWrite(ImavexStream* stream, const void* bytes, int32_t count)
{
    if (stream == nullptr || bytes == nullptr || count < 1 || !stream->writing || stream->file == nullptr)
        return 0;
    // Refused before anything is written if the 32-bit position would overflow.
    if (count > std::numeric_limits<int32_t>::max() - stream->position)
        return 0;
    // Written as a single item of count bytes, so the result is 1 for a complete write and 0
    // otherwise, not a number of bytes.
    const size_t written = std::fwrite(bytes, static_cast<size_t>(count), 1, stream->file);
    stream->position += count;
    // Grows only, so going back to rewrite earlier bytes does not shrink the size.
    if (stream->position > stream->size)
        stream->size = stream->position;
    return static_cast<int32_t>(written);
}

int32_t ImavexStreamSeek(ImavexStream* stream, int32_t offset)
{
    if (stream == nullptr)
        return 0;
    if (stream->writing) {
        if (offset < 0) {
            // Refused, but stream and file both go to the start.
            stream->position = 0;
            std::fseek(stream->file, 0, SEEK_SET);
            return 0;
        }
        stream->position = offset;
        return std::fseek(stream->file, offset, SEEK_SET) == 0 ? 1 : 0;
    }
    // A read offset is clamped, not refused: a negative one goes to the start, and one past the
    // end goes to the end, where reads return 0.
    const int32_t target = std::max(0, std::min(offset, stream->size));
    if (stream->memory != nullptr) {
        stream->position = target;
        return 1;
    }
    // Inside the buffered bytes only the read pointer moves.
    const int64_t move = int64_t{target} - stream->position;
    const int64_t fromStart = (stream->readPtr - stream->buffer) + move;
    const int64_t ahead = (stream->readEnd - stream->readPtr) - move;
    // At least one unread byte must remain after the move. With bytes 0 to 8191 buffered and
    // position 100, seeking to 40 gives move -60, fromStart 40 and ahead 8152, so the file is not
    // touched.
    if (fromStart >= 0 && ahead >= 1 && ahead <= kBufferSize) {
        stream->readPtr += move;
        stream->position = target;
        return 1;
    }
    // The buffered bytes no longer fit the target. Emptying the buffer makes the next read refill
    // from the new file offset.
    stream->readPtr = stream->buffer;
    stream->readEnd = stream->buffer;
    stream->position = target;
    return std::fseek(stream->file, target, SEEK_SET) == 0 ? 1 : 0;
}

int32_t ImavexStreamSize(ImavexStream* stream) { return stream != nullptr ? stream->size : 0; }
