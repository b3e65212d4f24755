// The widgets' frames beside raw OpenGL loops doing the same work, side by side
// in one run:
//   SheetFrame      200 placed sprites of the demo's sprite sheet (one buffer, one draw)
//   RawSheetFrame   the same 200 quads from one static buffer with a minimal program
//   ListFrame       a paged list showing a full page of 26 rows (frame, cursor, text, counter)
//   RawListFrame    as many quads streamed per frame in as many draws as the list makes
//   EmptyFrame      the frame alone, beside RawEmptyFrame: the fixed cost every pair shares
//   WarmTextFrame   a page of 26 rows of glyph-texture text whose glyphs are all cached
//   RawTextFrame    the same glyph quads streamed per frame in one draw
// Each frame is drawn into the 2048 x 2048 frame target and composed, then
// glFinish. Prints each pair and its ratio.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePacker.h"
#include "harness/BenchWindow.h"
#include "harness/RawFrame.h"
#include "harness/SideBySide.h"
#include "input/InputDevice.h"

namespace {

constexpr int kSprites = 200;
constexpr int kRows = 26;
constexpr int kRowHeight = 24;

std::string itemText(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "Item %02d", i + 1);
    return text;
}

void drawWarmText(FreeTypeTexture& t) {
    for (int r = 0; r < kRows; ++r) t.addString(100, 40 + r * kRowHeight, itemText(r).c_str(), kRowHeight, 0);
    t.draw();
}

struct World {
    bench::BenchWindow window;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<TexturePacker> sheet;
    std::unique_ptr<PageSelectDialog> list;
    FreeTypeTexture* text = nullptr;
    // The very quads the widgets draw, for the raw loops.
    std::vector<gfx::Vertex3D> sheetQuads, textQuads, listQuads;
    std::unique_ptr<bench::RawFrame> raw;
    GLuint rawTexture = 0;

    bool open() {
        if (!window.open("widgets bench", {"image", "data"})) return false;
        DirectGraphic& graphics = window.graphics();
        input = std::make_unique<InputDevice>();
        const GuiContext gui{*input, graphics, window.layer()};

        sheet = std::make_unique<TexturePacker>(graphics, window.layer(), "widgets_sheet.png", "widgets_sheet.xml");
        const char* names[] = {"icon_gold", "icon_heart", "tab_item", "gauge_hp", "15"};
        for (int i = 0; i < kSprites; ++i)
            sheet->addSprite(names[i % 5], float(i % 20 * 60), float(i / 20 * 70), 0xFFFFFFFF);

        std::vector<PageSelectItem> items;
        for (int i = 0; i < kRows * 2; ++i) items.push_back({itemText(i), ""});
        list = std::make_unique<PageSelectDialog>(gui, kRows, 200, kRowHeight, 512);
        list->setPosition(100, 40);
        list->setItems(items, 0, nullptr);

        text = FreeTypeTexture::getInstance(graphics, kRowHeight, __FILE__, __LINE__, 512, 1, 0xFF000000, 0xFFFFFFFF);
        for (int id = 1; id <= kSprites; ++id) {
            const SpriteInstance* s = sheet->findInstance(id);
            sheetQuads.insert(sheetQuads.end(), s->vertices, s->vertices + 6);
        }
        for (int r = 0; r < kRows; ++r) text->addString(100, 40 + r * kRowHeight, itemText(r).c_str(), kRowHeight, 0);
        const VertexDraw& glyphs = text->getVertexDraw();
        textQuads.assign(glyphs.getVertices(), glyphs.getVertices() + glyphs.vertexCount);
        text->draw();
        // The list: its frame as one quad over the whole window, then the same text.
        const float fx = 100 - 12, fy = 40 - 12, fw = 230 + 24, fh = 24 * (kRows + 1);
        listQuads = {{fx, fy, 0, 0xFFFFFFFF, 0, 0},      {fx + fw, fy, 0, 0xFFFFFFFF, 1, 0},
                     {fx, fy + fh, 0, 0xFFFFFFFF, 0, 1}, {fx, fy + fh, 0, 0xFFFFFFFF, 0, 1},
                     {fx + fw, fy, 0, 0xFFFFFFFF, 1, 0}, {fx + fw, fy + fh, 0, 0xFFFFFFFF, 1, 1}};
        listQuads.insert(listQuads.end(), textQuads.begin(), textQuads.end());
        drawWarmText(*text);  // the glyphs enter the atlas before any frame is timed

        raw = std::make_unique<bench::RawFrame>(window, bench::RawFrame::Layout::Plain);
        const std::vector<uint32_t> white(512 * 512, 0xC0FFFFFF);
        rawTexture = raw->addTexture(white.data(), 512, 512);
        return true;
    }

    ~World() {
        raw.reset();
        FreeTypeTexture::releaseInstance(text);
        FreeTypeTexture::disposePool();
        list.reset();
        sheet.reset();
        input.reset();
    }

    // A static buffer: the sheet refills its buffer only after a change.
    void rawSheetFrame() {
        raw->begin();
        raw->draw(rawTexture, 0, int(sheetQuads.size()));
        raw->end();
    }

    // Streamed quads in `draws` draw calls, as text and frames are laid out anew each frame.
    void rawStreamedFrame(const std::vector<gfx::Vertex3D>& v, int draws) {
        const int perDraw = int(v.size() / 6 / std::size_t(draws) * 6);
        raw->begin();
        raw->stream(v.data(), v.size() * sizeof v[0]);
        for (int d = 0; d < draws; ++d) raw->draw(rawTexture, d * perDraw, perDraw);
        raw->end();
    }
};

}  // namespace

int main(int argc, char** argv) {
    World world;
    if (!world.open()) return 1;
    bench::SideBySide frames(world.window, argc, argv);
    frames.addFrame("EmptyFrame", [] {});
    frames.addFrame("SheetFrame", [&] { world.sheet->draw(); });
    frames.addFrame("ListFrame", [&] { world.list->draw(); });
    frames.addFrame("WarmTextFrame", [&] { drawWarmText(*world.text); });
    frames.addRaw("RawEmptyFrame", [&] {
        world.raw->begin();
        world.raw->end();
    });
    // The list's frame, cursor, text, counter and page buttons come in 6 draws.
    frames.addRaw("RawSheetFrame", [&] { world.rawSheetFrame(); });
    frames.addRaw("RawListFrame", [&] { world.rawStreamedFrame(world.listQuads, 6); });
    frames.addRaw("RawTextFrame", [&] { world.rawStreamedFrame(world.textQuads, 1); });
    frames.run();

    const char* pairs[][2] = {{"EmptyFrame", "RawEmptyFrame"},
                              {"SheetFrame", "RawSheetFrame"},
                              {"ListFrame", "RawListFrame"},
                              {"WarmTextFrame", "RawTextFrame"}};
    const double empty = frames.ms("EmptyFrame"), rawEmpty = frames.ms("RawEmptyFrame");
    for (const auto& p : pairs) {
        const std::string line = frames.ratio(p[0], p[1]);
        if (line.empty()) continue;
        std::printf("%s", line.c_str());
        // Without the frame both share: what the widget itself costs against its raw quads.
        const double ours = frames.ms(p[0]), raw = frames.ms(p[1]);
        if (p[0] != std::string("EmptyFrame") && ours > empty && raw > rawEmpty && empty > 0 && rawEmpty > 0)
            std::printf(", beyond the empty frame %.3f / %.3f ms, ratio %.2f", ours - empty, raw - rawEmpty,
                        (ours - empty) / (raw - rawEmpty));
        std::printf("\n");
    }
    return 0;
}
