// A page of scenario text laid out and drawn, in glyphs per second:
//  - through the glyph textures, cold (every glyph rendered with FreeType into
//    an empty atlas) and with the glyphs cached in the atlas;
//  - the mark-up layout alone;
//  - through the surface font into a memory surface, with outlines and the
//    glyph bitmaps cached.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/TextMarkup.h"
#include "harness/BenchWindow.h"
#include "platform/Encoding.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

// One page of the text window: a speaker, four lines, colour and size mark-up.
const char* const kPage[] = {
    "{#ffffcc00}アリサ{#e}「ようこそ、学園へ。今日からここがあなたの家よ。",
    "分からないことがあったら、何でも遠慮なく聞いてね。",
    "{b8}ただし{be}、夜の図書館にだけは絶対に近づかないこと。",
    "あそこには昔から、良くない噂が{#ffff4040}たくさん{#e}あるの。」",
};

int glyphCount() {
    int n = 0;
    for (const char* line : kPage) {
        std::vector<PlacedGlyph> placed;
        layoutMarkup(platform::sjisToUtf32(line), 0, 0, 28, 0xFFFFFFFF, true, placed);
        n += static_cast<int>(placed.size());
    }
    return n;
}

struct Screen {
    bench::BenchWindow window;
    DirectGraphic* graphics = nullptr;

    bool open() {
        if (!window.open("text bench")) return false;
        graphics = &window.graphics();
        return true;
    }

    ~Screen() { FreeTypeTexture::disposePool(); }
};

Screen* g_screen = nullptr;

void addPage(FreeTypeTexture* t) {
    int y = 520;
    for (const char* line : kPage) {
        t->addString(160, y, line, 0, 0);
        y += 40;
    }
}

void drawPages(benchmark::State& state, bool cold) {
    FreeTypeTexture* t =
        FreeTypeTexture::getInstance(*g_screen->graphics, 28, __FILE__, __LINE__, 1024, 2, 0xFF000000, 0xFFFFFFFF);
    DirectGraphic& g = *g_screen->graphics;
    for (auto _ : state) {
        if (cold) t->clear();
        g.startDrawTexture();
        addPage(t);
        t->draw();
        g.endDrawTexture();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * glyphCount());
    FreeTypeTexture::releaseInstance(t);
}

void BM_GlyphTexturePageCold(benchmark::State& state) { drawPages(state, true); }
void BM_GlyphTexturePageCached(benchmark::State& state) { drawPages(state, false); }

void BM_MarkupLayoutPage(benchmark::State& state) {
    std::vector<std::u32string> lines;
    for (const char* line : kPage) lines.push_back(platform::sjisToUtf32(line));
    std::vector<PlacedGlyph> placed;
    for (auto _ : state) {
        placed.clear();
        int y = 520;
        for (const auto& line : lines) {
            layoutMarkup(line, 160, y, 28, 0xFFFFFFFF, true, placed);
            y += 40;
        }
        benchmark::DoNotOptimize(placed.data());
    }
    state.SetItemsProcessed(state.iterations() * glyphCount());
}

void BM_SurfaceFontPageCached(benchmark::State& state) {
    gfx::MemorySurface surface(1280, 720, gfx::FMT_A8R8G8B8, gfx::POOL_SYSTEMMEM, 0, gfx::RTYPE_SURFACE, false);
    D3DFont font(true);
    font.setSize(g_screen->graphics, 24);
    for (auto _ : state) {
        font.beginGlyph(&surface);
        int y = 520;
        for (const char* line : kPage) {
            font.drawString(160, y, line, 0xFFFFFFFF, 0xFF000000, D3DFont::kPlainTextShadow);
            y += 40;
        }
        font.endGlyph();
    }
    state.SetItemsProcessed(state.iterations() * glyphCount());
}

BENCHMARK(BM_GlyphTexturePageCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphTexturePageCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkupLayoutPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceFontPageCached)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Screen screen;
    if (!screen.open()) return 1;
    g_screen = &screen;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_screen = nullptr;
    return 0;
}
