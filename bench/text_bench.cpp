// Wrapped text into an 800 x 600 16-bit buffer: 2,000 characters a pass,
// with a face font (colour-keyed blits from its sheet) and with a bitmap
// font (one-bit glyphs set into the pixels).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/com/com_director.h"
#include "foundation/com/display_driver.h"
#include "tests/support/test_display_driver.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/text/scalable_font.h"
#include "platform/surfaces/surfaces.h"

namespace {

// Steps through the twelve words seven at a time. As 7 and 12 share no factor, each run of twelve
// picks uses every word once, starting "landmark view building a of lot", and the text is the same
// on every run.
std::string Text()
{
    static const char* const kWords[] = {"landmark", "plug-in", "building", "the", "of", "city", "sprite",
                                         "view", "scale", "a", "converter", "lot"};
    std::string text;
    for (size_t i = 0; text.size() < 2000; ++i) {
        text += kWords[(i * 7) % 12];
        text += ' ';
    }
    // The last word can carry the text past 2,000, so it is cut to the exact length that the item
    // count is based on.
    text.resize(2000);
    return text;
}

// A bitmap font file of 12 x 16 cells, written once to a temporary file.
std::string BitmapFontFile()
{
    // 32 bytes a glyph: 16 rows of two bytes. Codes below 0x21, the blank among them, stay zero
    // and so have no pixels set.
    std::string data(256 * 32, '\0');
    // Sets the first byte of rows 2 to 13. For 'A' (0x41) row 2 is at 65 * 32 + 4 = 2084 and holds
    // 0x7E; 'H' (0x48) gets 0x76, so glyphs differ from one group of codes to another.
    for (size_t c = 0x21; c < 256; ++c)
        for (size_t row = 2; row < 14; ++row)
            data[c * 32 + row * 2] = static_cast<char>(0x7E ^ (c & 0x18));
    // Appends the low byte first whatever the host's byte order: 1252 becomes E4 04 00 00.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Fourteen values, 56 bytes, follow the 8,192 bytes of glyphs.
    for (uint32_t v : {0u, 1252u, 1u, 12u, 16u, 1u, 16u, 16u, 0u, 32u, 32u, 0u, 0u, 0u})
        put(v);
    // Has to be a writable array: mkstemp replaces the X's in place, and the result is the path
    // returned below.
    char name[] = "/tmp/travonel-text-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return "";
    // A short write counts as a failure too; the caller knows it by the empty path.
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    return ok ? name : "";
}

struct cScene {
    cScene()
    {
        // The driver is handed over by address and has to outlive the buffer. It does, since
        // members are destroyed only after the destructor's body has released the target and reset
        // the setup.
        KXBufferStaticSetup(&driver);
        target = new cKXBufferW95();
        target->AddRef();
        target->Init(800, 600, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0);
    }
    ~cScene()
    {
        target->Release();
        KXBufferResetStaticSetup();
    }
    travonel_test::cTestDisplayDriver driver;
    cKXBufferW95* target = nullptr;
};

void BM_WrappedFaceFont(benchmark::State& state)
{
    // Declared before the font, so the font is destroyed first, while the driver is still set up.
    cScene scene;
    cKXScalableFont font(1, 16, 0, 0xFFFF);
    if (!font.Init()) {
        state.SkipWithError("no face could be rasterised");
        return;
    }
    const std::string text = Text();
    const cKXRect rect{10, 10, 790, 590};
    for (auto _ : state)
        benchmark::DoNotOptimize(font.DrawWrapped(scene.target, &rect, text.data(), static_cast<uint32_t>(text.size())));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrappedFaceFont)->Unit(benchmark::kMicrosecond);

void BM_WrappedBitmapFont(benchmark::State& state)
{
    cScene scene;
    const std::string path = BitmapFontFile();
    cKXBitmapFont font(cWQString(path), true);
    // An empty path skips Init. The file is removed right after, before the result is looked at,
    // so it goes whether or not the font loaded.
    const bool loaded = !path.empty() && font.Init();
    if (!path.empty())
        std::remove(path.c_str());
    if (!loaded) {
        state.SkipWithError("the bitmap font did not load");
        return;
    }
    font.SetColor(0xFFFF);
    const std::string text = Text();
    const cKXRect rect{10, 10, 790, 590};
    for (auto _ : state)
        benchmark::DoNotOptimize(font.DrawWrapped(scene.target, &rect, text.data(), static_cast<uint32_t>(text.size())));
    // Items are characters, 2,000 a pass, which makes the rates of the two fonts comparable.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrappedBitmapFont)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
