/*
 * Holds the process code page, steps through single- and double-byte text, and converts to and
 * from UTF-8 through iconv. Utf8ToCodePage is the lenient way: it works character by character and
 * leaves out what it cannot convert. The exact conversions fail as a whole instead, and share a
 * converter class kept open for each thread and direction. The functions without a page argument
 * read the process page at each call, so their results follow SetProcessCodePage.
 */
#include "platform/locale/code_page.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace plat {
namespace {

// Relaxed ordering is enough, since the number stands alone and no other data is published with
// it.
std::atomic<uint32_t> gCodePage{1252};

}  // namespace

void SetProcessCodePage(uint32_t codePage)
{
    gCodePage.store(codePage, std::memory_order_relaxed);
}

uint32_t GetProcessCodePage()
{
    return gCodePage.load(std::memory_order_relaxed);
}

bool IsLeadByteOf(uint32_t codePage, uint8_t byte)
{
    switch (codePage) {
    case 932:  // Japanese
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // Simplified Chinese
    case 949:  // Korean
        return byte >= 0x81 && byte <= 0xFE;
    case 950:  // Traditional Chinese: no character of the page starts below 0xA1
        return byte >= 0xA1 && byte <= 0xFE;
    default:
        return false;
    }
}

bool IsDBCSLeadByte(uint8_t byte)
{
    return IsLeadByteOf(GetProcessCodePage(), byte);
}

// One range serves all the double-byte pages. It includes ASCII values such as the backslash,
// 0x5C, so text must be stepped from its start with CharLength, not searched byte by byte.
bool IsTrailByte(uint8_t byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

size_t CharLength(const char* text, size_t i, size_t n)
{
    return CharLengthOf(GetProcessCodePage(), text, i, n);
}

size_t CharLengthOf(uint32_t codePage, const char* text, size_t i, size_t n)
{
    // In page 932 the bytes 83 5C count as one character of length 2. A lead byte at the end of
    // the text, or before a byte that cannot trail, counts as 1, so a caller stepping by the
    // result does not run past n.
    if (i + 1 < n && IsLeadByteOf(codePage, static_cast<uint8_t>(text[i])) &&
        IsTrailByte(static_cast<uint8_t>(text[i + 1])))
        return 2;
    return 1;
}

bool IsTextOfCodePage(std::string_view text, uint32_t codePage)
{
    std::string utf8;
    if (CodePageToUtf8In(codePage, text, &utf8))
        return true;
    // A page without a table: only ASCII is known to be the same.
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace plat

namespace plat {
namespace {

// Bytes of the UTF-8 sequence that starts with lead; 0 for a byte that
// cannot start one.
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes from 0xF5 up would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::string Utf8ToCodePage(const std::string& utf8)
{
    std::string out;
    const std::string page = "CP" + std::to_string(GetProcessCodePage());
    iconv_t cd = iconv_open(page.c_str(), "UTF-8");
    size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t lead = static_cast<uint8_t>(utf8[i]);
        size_t n = SequenceLength(lead);
        // The length is checked first so that the loop below does not read past the end.
        bool wellFormed = n != 0 && i + n <= utf8.size();
        for (size_t k = 1; wellFormed && k < n; ++k)
            wellFormed = (static_cast<uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
        if (!wellFormed) {
            // Only the one byte is dropped and the next is tried as a new start: in C3 41 the C3
            // goes and the A stays.
            ++i;
            continue;
        }
        // Without a converter for the page, ASCII is copied and everything else is left out.
        if (n == 1 && cd == reinterpret_cast<iconv_t>(-1)) {
            out.push_back(static_cast<char>(lead));
        } else if (cd != reinterpret_cast<iconv_t>(-1)) {
            // Each character is converted alone, so one that iconv refuses costs only itself. Four
            // bytes hold the longest sequence.
            char in[4];
            char encoded[8];
            utf8.copy(in, n, i);
            char* inPtr = in;
            size_t inLeft = n;
            char* outPtr = encoded;
            size_t outLeft = sizeof encoded;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
                out.append(encoded, sizeof encoded - outLeft);
            // Puts the converter back in its initial state, so a refused character cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        i += n;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return out;
}

}  // namespace plat

namespace plat {
namespace {

// A converter between a code page and UTF-8, opened once a thread and
// again when the page changes.
class cExactConverter {
public:
    explicit cExactConverter(bool toUtf8) : mToUtf8(toUtf8) {}
    ~cExactConverter() { Close(); }
    cExactConverter(const cExactConverter&) = delete;
    cExactConverter& operator=(const cExactConverter&) = delete;

    bool Convert(uint32_t page, std::string_view in, std::string* out)
    {
        // A page that cannot be opened leaves *out untouched; a later failure may leave part of
        // the text in it. As *out is cleared before the input is read, the input must not be a
        // view of it.
        if (!Open(page))
            return false;
        out->clear();
        iconv(mDescriptor, nullptr, nullptr, nullptr, nullptr);
        // The host's converters of these pages join a letter and the marks
        // after it into one precomposed character (vav and holam into
        // U+FB4B); Windows reads each byte as a character of its own, and so
        // must the host names made from them.
        if (mToUtf8 && (page == 1255 || page == 1258)) {
            std::string one;
            for (char c : in) {
                if (!ConvertAll(std::string_view(&c, 1), &one))
                    return false;
                out->append(one);
            }
            return true;
        }
        return ConvertAll(in, out);
    }

private:
    // The whole text, and the converter's state flushed after it.
    bool ConvertAll(std::string_view in, std::string* out)
    {
        out->clear();
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(mDescriptor, &inPtr, &inLeft, &outPtr, &outLeft);
            out->append(buffer, sizeof buffer - outLeft);
            // E2BIG only means the buffer is full: its bytes have been appended, and the loop goes
            // on with the input that is left. Other errors, including a character cut off at the
            // end, fail the conversion.
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
            if (r != static_cast<size_t>(-1) && r != 0)
                return false;  // an irreversible substitution
        }
        // The converter may hold back a last letter in case a mark follows; a call without input
        // makes it write that letter out. The byte-by-byte path for 1255 and 1258 depends on this.
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(mDescriptor, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        out->append(buffer, sizeof buffer - outLeft);
        return true;
    }

    bool Open(uint32_t page)
    {
        // Reuses the descriptor while the page stays the same. A failed open leaves it closed, so
        // the next call tries again.
        if (mDescriptor != kClosed && page == mPage)
            return true;
        Close();
        const std::string name = "CP" + std::to_string(page);
        mDescriptor = mToUtf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
        mPage = page;
        return mDescriptor != kClosed;
    }
    void Close()
    {
        if (mDescriptor != kClosed)
            iconv_close(mDescriptor);
        mDescriptor = kClosed;
    }

    // This is iconv_open's own failure value, so a failed open reads as closed without a separate
    // flag.
    static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
    const bool mToUtf8;
    iconv_t mDescriptor = kClosed;
    uint32_t mPage = 0;
};

}  // namespace

bool CodePageToUtf8Exact(std::string_view text, std::string* utf8)
{
    return CodePageToUtf8In(GetProcessCodePage(), text, utf8);
}

bool Utf8ToCodePageExact(std::string_view utf8, std::string* text)
{
    return Utf8ToCodePageIn(GetProcessCodePage(), utf8, text);
}

bool CodePageToUtf8In(uint32_t codePage, std::string_view text, std::string* utf8)
{
    // A descriptor carries conversion state, so threads must not use one at the same time; each
    // thread has its own, closed when the thread ends.
    thread_local cExactConverter converter(true);
    return converter.Convert(codePage, text, utf8);
}

bool Utf8ToCodePageIn(uint32_t codePage, std::string_view utf8, std::string* text)
{
    thread_local cExactConverter converter(false);
    return converter.Convert(codePage, utf8, text);
}

// The index must lie inside the text, as the lead byte is read unchecked. Returns 0 where no
// well-formed sequence starts.
size_t Utf8SequenceAt(std::string_view text, size_t i)
{
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const size_t n = SequenceLength(lead);
    if (n <= 1)
        return n;
    if (i + n > text.size())
        return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    const uint8_t second = static_cast<uint8_t>(text[i + 1]);
    // For example, ED A0 80 would spell the surrogate U+D800, and E0 80 80 is an overlong zero.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

char32_t Utf8SoleCodePoint(std::string_view utf8)
{
    // Requires one sequence to fill the whole string. A lone zero byte passes but also returns 0,
    // the same as a refusal.
    if (utf8.empty() || Utf8SequenceAt(utf8, 0) != utf8.size())
        return 0;
    const uint8_t lead = static_cast<uint8_t>(utf8[0]);
    if (utf8.size() == 1)
        return lead;
    // The shift leaves just the lead byte's payload bits. For E2 82 AC the mask is 0x0F, giving 2,
    // then 0x82, then 0x20AC.
    char32_t c = lead & (0x7F >> utf8.size());
    for (size_t i = 1; i < utf8.size(); ++i)
        c = (c << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    return c;
}

// These are the pages IsLeadByteOf has ranges for; the two lists have to agree.
bool IsDoubleByteCodePage(uint32_t codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

}  // namespace plat
