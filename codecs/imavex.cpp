// The codec table, the current codec, the chooser and the whole-image reader.

#include "codecs/imavex.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "codecs/bmp_codec.h"
#include "codecs/tga_codec.h"

namespace {

// Routes image calls to one of three codec rows through a process-wide index, and builds
// whole-file reading on top of that. ImavexOpenFile finds a stream by name, adding known
// extensions if needed, and ImavexChooseCodec scores the rows and makes the winner current. From
// then on the generic calls go to that row, so the current codec must stay the same from opening a
// handle to closing it. ImavexReadImage runs the whole sequence and puts the caller's codec back
// afterwards. The Nil functions here fill row 0, the fallback whose calls fail quietly, so no
// caller needs a null check on a function pointer.
int32_t NilIs(ImavexStream*) { return 0; }
int32_t NilOpen(ImavexHandle**, ImavexStream*, const char*) { return 0; }
ImavexInfo* NilInfo(ImavexHandle*, int32_t) { return nullptr; }
int32_t NilRead(ImavexHandle*, ImavexInfo*, uint8_t*, int32_t) { return 0; }
void NilClose(ImavexHandle*) {}
int32_t NilWOpen(ImavexHandle**, ImavexStream*, const char*, int32_t) { return 0; }
int32_t NilWrite(ImavexHandle*, ImavexInfo*, const uint8_t*, int32_t) { return 0; }

// A row's position is its codec number, so the order must agree with the kImavexCodec constants.
// The count 3 and the top index 2 are also written out in the range checks and loops below; a new
// row means changing those too.
const ImavexCodec kCodecs[3] = {
    {NilAbout, NilIs, NilOpen, NilInfo, NilRead, NilClose, NilWOpen, NilWrite, NilClose},
    {BmpAbout, BmpIs, BmpOpen, BmpReadInfo, BmpRead, ImavexCommonClose, ImavexCommonWOpen, BmpWrite,
     ImavexCommonClose},
    {TgaAbout, TgaIs, TgaOpen, TgaReadInfo, TgaRead, ImavexCommonClose, ImavexCommonWOpen, TgaWrite,
     ImavexCommonClose},
};

// ImavexSetCodec is the one place that assigns this, and it admits 0 to 2 only, which is why
// Current() can index the table unchecked.
int32_t gCurrentCodec = kImavexCodecNil;

const ImavexCodec& Current() { return kCodecs[gCurrentCodec]; }

bool EqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The text of a fixed-width field (terminated inside it, or cut at its end).
std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

// ---- Byte order ---------------------------------------------------------------

uint32_t ImavexReadBE(const uint8_t* bytes, int32_t count)
{
    uint32_t value = 0;
    // Stops after four bytes, the width of the result. The bytes 12 34 (hex) with count 2 give
    // 0x1234; a count of zero or less reads nothing and gives 0.
    for (int32_t i = 0; i < count && i < 4; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint32_t ImavexReadLE(const uint8_t* bytes, int32_t count)
{
    uint32_t value = 0;
    // Starts from the highest byte, so that the first one ends up lowest: the bytes 34 12 (hex)
    // give 0x1234. A count above 4 still reads just the first four.
    for (int32_t i = std::min(count, 4) - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void ImavexWriteLE(uint8_t* bytes, uint32_t value, int32_t count)
{
    // Writes at most four bytes; with a larger count the bytes after the fourth keep what they
    // held.
    for (int32_t i = 0; i < count && i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---- Shared by the codecs ------------------------------------------------------

ImavexAboutRecord* NilAbout()
{
    void* block = ialloc(kImavexAboutSize);
    if (block == nullptr)
        return nullptr;
    ImavexAboutRecord* a = new (block) ImavexAboutRecord{};
    a->tag = kImavexTagNil;
    a->size = kImavexAboutSize;
    a->version = 200;
    // Lacks the kImavexAboutProbes bit, so ImavexChooseCodec compares this codec's names instead
    // of probing, and ImavexOpenFile skips it when trying extensions.
    a->flags = 0x1000;
    a->hundred = 100;
    std::strcpy(a->author, "Travonel image library");
    std::strcpy(a->versionText, "1.02");
    std::strcpy(a->shortName, "Nil");
    std::strcpy(a->shortName2, "Nil");
    std::strcpy(a->longName, "Nil Imavex");
    return a;
}

ImavexHandle* ImavexNewReadHandle(uint32_t tag, ImavexStream* stream)
{
    void* block = ialloc(static_cast<int32_t>(sizeof(ImavexHandle)));
    if (block == nullptr)
        return nullptr;
    ImavexHandle* h = new (block) ImavexHandle{};
    h->tag = tag;
    // A fixed value rather than sizeof(ImavexHandle), which is larger where pointers take 8 bytes.
    h->size = 24;
    h->imageCount = 1;
    h->stream = stream;
    return h;
}

// Serves the write side of both real codecs. On failure *out is left untouched; on success the
// handle carries just the stream, with tag, size and image count left at zero.
int32_t ImavexCommonWOpen(ImavexHandle** out, ImavexStream* stream, const char*, int32_t)
{
    if (out == nullptr)
        return 0;
    void* block = ialloc(static_cast<int32_t>(sizeof(ImavexHandle)));
    if (block == nullptr)
        return 0;
    ImavexHandle* h = new (block) ImavexHandle{};
    h->stream = stream;
    *out = h;
    return 1;
}

void ImavexCommonClose(ImavexHandle* handle)
{
    if (handle != nullptr)
        ifree(handle);
}

ImavexInfo* ImavexNewInfo(uint32_t tag)
{
    void* block = ialloc(kImavexInfoSize);
    if (block == nullptr)
        return nullptr;
    // The block is larger than the struct, and the initialiser below covers the struct alone. This
    // clears the bytes behind it as well.
    std::memset(block, 0, kImavexInfoSize);
    ImavexInfo* info = new (block) ImavexInfo{};
    info->tag = tag;
    info->size = kImavexInfoSize;
    info->version = 200;
    info->hundred = 100;
    info->redBits = info->greenBits = info->blueBits = 8;
    return info;
}

int64_t ImavexPixelBlockSize(int64_t width, int64_t height, int64_t depth)
{
    // The side limits come first so that the product below cannot overflow: 65535 x 65535 x 32
    // fits easily in 64 bits.
    if (width < 1 || height < 1 || width > kImavexMaxSide || height > kImavexMaxSide || (depth != 8 && depth != 32))
        return -1;
    const int64_t bytes = width * height * depth / 8;
    // The limit itself is allowed: 8192 x 8192 at 32 bits is exactly 256 MiB and passes, while
    // 65535 x 65535 at 8 bits is refused. The -1 makes ImavexAllocBytes return null, so callers
    // can pass the result straight on.
    return bytes <= kImavexMaxPixelBytes ? bytes : -1;
}

// ---- The table and the generic calls ----------------------------------------------

int32_t ImavexCodecCount() { return 3; }

// An index outside the table gives the Nil row, the same fallback ImavexSetCodec uses, so the
// reference is valid for any argument.
const ImavexCodec& ImavexCodecRow(int32_t index)
{
    return kCodecs[index >= 0 && index < 3 ? index : 0];
}

void ImavexSetCodec(int32_t index) { gCurrentCodec = index >= 0 && index <= 2 ? index : 0; }

int32_t ImavexGetCodec() { return gCurrentCodec; }

ImavexAboutRecord* ImavexAbout() { return Current().about(); }
int32_t ImavexIs(ImavexStream* stream) { return Current().is(stream); }
int32_t ImavexOpen(ImavexHandle** out, ImavexStream* stream, const char* name)
{
    return Current().open(out, stream, name);
}
ImavexInfo* ImavexReadInfo(ImavexHandle* handle, int32_t index) { return Current().info(handle, index); }
int32_t ImavexRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride)
{
    return Current().read(handle, info, pixels, stride);
}
// Goes to the codec current now, not the one that opened the handle, so close before switching
// codecs.
void ImavexClose(ImavexHandle* handle) { Current().close(handle); }
int32_t ImavexWOpen(ImavexHandle** out, ImavexStream* stream, const char* name, int32_t unused)
{
    return Current().wopen(out, stream, name, unused);
}
int32_t ImavexWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride)
{
    return Current().write(handle, info, pixels, stride);
}
void ImavexWClose(ImavexHandle* handle) { Current().wclose(handle); }

// ---- Choosing a codec ------------------------------------------------------------

int32_t ImavexChooseCodec(const char* name, ImavexStream* stream)
{
    const char* text = name != nullptr ? name : "";
    const char* dot = std::strrchr(text, '.');
    int32_t bestScore = 0;
    int32_t bestIndex = 0;
    // A score of 100 ends the search early, so later rows are not asked at all.
    for (int32_t index = 0; index < 3 && bestScore < 100; ++index) {
        cImavexHeld<ImavexAboutRecord> about(kCodecs[index].about());
        const ImavexAboutRecord* a = about.Get();
        if (a == nullptr)
            continue;
        int32_t score = 0;
        if (a->flags & kImavexAboutProbes) {
            if (stream != nullptr) {
                score = kCodecs[index].is(stream);
                // A probe score above 10 drops by 10 unless the name's last extension is in the
                // codec's list: 60 becomes 50 for a wrong or absent extension. Scores of 10 or
                // less stay as they are, so content alone can still pick a codec.
                if (score > 10) {
                    bool matched = false;
                    for (int slot = 0; dot != nullptr && slot < 8 && !matched; ++slot)
                        matched = EqualNoCase(dot, Field(a->extensions[slot], 8).c_str());
                    if (!matched)
                        score -= 10;
                }
            }
        } else {
            // The later tests overwrite the earlier ones, so the strongest match counts. For row 0
            // the text "nil" matches both short names and scores 80, and "nil imavex" scores 95.
            if (EqualNoCase(text, Field(a->shortName, 8).c_str()))
                score = 50;
            if (EqualNoCase(text, Field(a->shortName2, 16).c_str()))
                score = 80;
            if (EqualNoCase(text, Field(a->longName, 32).c_str()))
                score = 95;
        }
        // Strictly greater, so on a tie the lower index wins.
        if (score > bestScore) {
            bestScore = score;
            bestIndex = index;
        }
    }
    if (bestScore == 0)
        bestIndex = 0;
    ImavexSetCodec(bestIndex);
    return bestIndex;
}

// Finds the codec for an extension and makes it current. Null or empty text returns 0 and leaves
// the current codec alone, whereas text that matches nothing sets it to 0. *outSlot is written on
// a match only.
int32_t ImavexCodecByExtension(const char* text, int32_t* outSlot)
{
    if (text == nullptr)
        return 0;
    if (*text == '-' || *text == '+' || *text == '.')
        ++text;
    size_t length = 0;
    // The cast keeps characters above 127 from counting as negative where char is signed, which
    // would end the extension early.
    while (text[length] != '\0' && static_cast<uint8_t>(text[length]) > 32 && text[length] != '?')
        ++length;
    if (length == 0)
        return 0;
    const bool tooLong = length > 78;
    const std::string extension = "." + std::string(text, length);
    // Slots form the outer loop, so the first extension of both codecs is compared before the
    // second of either.
    for (int slot = 0; slot < 8; ++slot) {
        for (int32_t codec = 1; codec <= 2; ++codec) {
            ImavexSetCodec(codec);
            cImavexHeld<ImavexAboutRecord> about(kCodecs[codec].about());
            if (about.Get() == nullptr || tooLong)
                continue;
            const std::string candidate = Field(about.Get()->extensions[slot], 8);
            if (!candidate.empty() && EqualNoCase(extension.c_str(), candidate.c_str())) {
                if (outSlot != nullptr)
                    *outSlot = slot;
                ImavexSetCodec(codec);
                return codec;
            }
        }
    }
    ImavexSetCodec(0);
    return 0;
}

// ---- Opening and reading whole files ------------------------------------------------

ImavexStream* ImavexOpenFile(const char* name, char* outName)
{
    if (name == nullptr)
        return nullptr;
    // A name that cannot take an extension inside the work buffer is refused.
    const size_t length = std::strlen(name);
    if (length > kImavexMaxNameLength) {
        ImavexSetCodec(0);
        if (outName != nullptr)
            outName[0] = '\0';
        return nullptr;
    }
    std::string work = name;
    ImavexStream* stream = ImavexStreamOpenRead(work.c_str());
    for (int32_t index = 0; stream == nullptr && index < 3; ++index) {
        cImavexHeld<ImavexAboutRecord> about(kCodecs[index].about());
        if (about.Get() == nullptr || !(about.Get()->flags & kImavexAboutProbes))
            continue;
        // Reached when the name did not open as given. A file found by adding an extension is kept
        // only if that codec's own probe accepts it; otherwise it is closed and the search goes
        // on.
        for (int slot = 0; slot < 8 && stream == nullptr; ++slot) {
            const std::string extension = Field(about.Get()->extensions[slot], 8);
            if (extension.empty())
                continue;
            work = std::string(name) + extension;
            ImavexStream* candidate = ImavexStreamOpenRead(work.c_str());
            if (candidate == nullptr)
                continue;
            if (kCodecs[index].is(candidate) != 0)
                stream = candidate;
            else
                ImavexStreamClose(candidate);
        }
    }
    int32_t chosen = 0;
    if (stream != nullptr) {
        // Judged by the caller's name, not the extended one. For "photo" opened as "photo" plus an
        // extension there is no dot to match, so a probe score above 10 loses its 10 points here.
        chosen = ImavexChooseCodec(name, stream);
        // The Nil codec cannot open an image, so the stream is given up and the reported name
        // becomes empty.
        if (chosen == 0) {
            work.clear();
            ImavexStreamClose(stream);
            stream = nullptr;
        }
    }
    ImavexSetCodec(chosen);
    if (outName != nullptr) {
        // The work text fits: the name is bounded above and extensions are short.
        std::memcpy(outName, work.c_str(), work.size() + 1);
    }
    return stream;
}

ImavexBitmap* ImavexReadImage(const char* name, int32_t index)
{
    // ImavexOpenFile changes the current codec, so the caller's choice is saved here and restored
    // on both the success and the failure path.
    const int32_t remembered = ImavexGetCodec();
    ImavexStream* stream = ImavexOpenFile(name, nullptr);
    ImavexBitmap* bitmap = nullptr;
    if (stream != nullptr) {
        ImavexHandle* handle = nullptr;
        const int32_t count = ImavexOpen(&handle, stream, name);
        // Each holder stays null if the one before it failed, so one test of the pixels covers the
        // whole chain. Whatever has not been taken is released at the end of this block.
        cImavexHeld<ImavexAboutRecord> about(count > index ? ImavexAbout() : nullptr);
        cImavexHeld<ImavexInfo> info(about.Get() != nullptr ? ImavexReadInfo(handle, index) : nullptr);
        cImavexHeld<uint8_t> pixels(
            info.Get() != nullptr ? ImavexAllocBytes(ImavexPixelBlockSize(info->width, info->height, info->depth))
                                  : nullptr);
        if (pixels.Get() != nullptr) {
            // Rows are packed without padding: a width of 10 at depth 32 gives a stride of 40.
            const int32_t stride = info->width * static_cast<int32_t>(info->depth / 8);
            void* block = nullptr;
            if (ImavexRead(handle, info.Get(), pixels.Get(), stride) != 0 &&
                (block = ialloc(static_cast<int32_t>(sizeof(ImavexBitmap)))) != nullptr)
                bitmap = new (block) ImavexBitmap{info.Take(), pixels.Take(), stride};
        }
        if (count != 0)
            ImavexClose(handle);
        ImavexStreamClose(stream);
    }
    ImavexSetCodec(remembered);
    return bitmap;
}

void ImavexFreeBitmap(ImavexBitmap* bitmap)
{
    if (bitmap == nullptr)
        return;
    // A record allocated together with its info holds it right behind.
    if (reinterpret_cast<uint8_t*>(bitmap->info) == reinterpret_cast<uint8_t*>(bitmap) + sizeof(ImavexBitmap)) {
        ifree(bitmap);
        return;
    }
    if (bitmap->pixels != nullptr)
        ifree(bitmap->pixels);
    if (bitmap->info != nullptr)
        ifree(bitmap->info);
    ifree(bitmap);
}
