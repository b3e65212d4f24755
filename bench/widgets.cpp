// The widgets' frames beside raw OpenGL loops doing the same work, in one run:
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
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePacker.h"
#include "input/InputDevice.h"
#include "platform/gfx/GlDevice.h"

namespace {

constexpr int kSprites = 200;
constexpr int kRows = 26;
constexpr int kRowHeight = 24;

std::string itemText(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "Item %02d", i + 1);
    return text;
}

struct World {
    gfx::NativeWindow* window = nullptr;
    std::unique_ptr<TextProperty> config;
    std::unique_ptr<DirectGraphic> graphics;
    std::unique_ptr<ImageLayer> layer;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<TexturePacker> sheet;
    std::unique_ptr<PageSelectDialog> list;
    FreeTypeTexture* text = nullptr;
    // The very quads the widgets draw, for the raw loops.
    std::vector<gfx::Vertex3D> sheetQuads, textQuads, listQuads;

    bool open() {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        if (!gfx::initVideo(&error)) return std::fprintf(stderr, "video: %s\n", error.c_str()), false;
        gfx::WindowOptions o;
        o.title = "widgets bench";
        o.visible = false;
        window = gfx::createGlWindow(o, &error);
        if (!window) return std::fprintf(stderr, "window: %s\n", error.c_str()), false;
        const std::string ini = "[window]\nlarge=0\nvsync=0\n";
        config = std::make_unique<TextProperty>(ini.data(), ini.size());
        g_config = config.get();
        const std::string content = std::string(MIREVA_SOURCE_DIR) + "/content/";
        for (const char* c : {"image", "data"}) g_fileManager.addCategory(c, content + c, false, true, false);
        graphics = std::make_unique<DirectGraphic>();
        g_directGraphic = graphics.get();
        graphics->init(window, 1280, 720, true, false);
        layer = std::make_unique<ImageLayer>(*graphics);
        g_imageLayer = layer.get();
        input = std::make_unique<InputDevice>();
        const GuiContext gui{*input, *graphics, *layer};

        sheet = std::make_unique<TexturePacker>(*graphics, *layer, "widgets_sheet.png", "widgets_sheet.xml");
        const char* names[] = {"icon_gold", "icon_heart", "tab_item", "gauge_hp", "15"};
        for (int i = 0; i < kSprites; ++i)
            sheet->addSprite(names[i % 5], float(i % 20 * 60), float(i / 20 * 70), 0xFFFFFFFF);

        std::vector<PageSelectItem> items;
        for (int i = 0; i < kRows * 2; ++i) items.push_back({itemText(i), ""});
        list = std::make_unique<PageSelectDialog>(gui, kRows, 200, kRowHeight, 512);
        list->setPosition(100, 40);
        list->setItems(items, 0, nullptr);

        text = FreeTypeTexture::getInstance(*graphics, kRowHeight, __FILE__, __LINE__, 512, 1, 0xFF000000, 0xFFFFFFFF);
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
        return true;
    }

    ~World() {
        FreeTypeTexture::releaseInstance(text);
        FreeTypeTexture::disposePool();
        list.reset();
        sheet.reset();
        input.reset();
        layer.reset();
        graphics.reset();
        g_imageLayer = nullptr;
        g_directGraphic = nullptr;
        g_config = nullptr;
        gfx::destroyGlWindow(window);
        gfx::quitVideo();
    }
};

World* g_world = nullptr;

void drawWarmText(FreeTypeTexture& t) {
    for (int r = 0; r < kRows; ++r) t.addString(100, 40 + r * kRowHeight, itemText(r).c_str(), kRowHeight, 0);
    t.draw();
}

template <class Draw>
void frameLoop(benchmark::State& state, Draw draw, int items) {
    DirectGraphic& g = *g_world->graphics;
    for (auto _ : state) {
        g.startDrawTexture();
        draw();
        g.endDrawTexture();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The frame alone (clearing the frame target, composing it): what every pair shares.
void BM_EmptyFrame(benchmark::State& state) {
    frameLoop(
        state, [] {}, 1);
}

void BM_SheetFrame(benchmark::State& state) {
    frameLoop(
        state, [] { g_world->sheet->draw(); }, kSprites);
}

void BM_ListFrame(benchmark::State& state) {
    frameLoop(
        state, [] { g_world->list->draw(); }, kRows);
}

void BM_WarmTextFrame(benchmark::State& state) {
    drawWarmText(*g_world->text);  // the glyphs enter the atlas once
    frameLoop(
        state, [] { drawWarmText(*g_world->text); }, kRows);
}

// ----- the raw loops ----------------------------------------------------------

struct RawGl {
    GLuint prog = 0, tex = 0, target = 0, fbo = 0, vao = 0, vbo = 0;

    RawGl() {
        const char* vs =
            "#version 330 core\nlayout(location=0) in vec3 p; layout(location=1) in vec4 c;"
            "layout(location=2) in vec2 t; out vec2 vt; out vec4 vc;"
            "void main(){ vt=t; vc=c; gl_Position=vec4((p.xy+0.5)/vec2(1280.0,720.0)*2.0-1.0,0.0,1.0);}";
        const char* fs =
            "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;"
            "void main(){ o = texture(s, vt) * vc; }";
        auto compile = [](GLenum kind, const char* src) {
            GLuint sh = glCreateShader(kind);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        prog = glCreateProgram();
        GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        glDeleteShader(v);
        glDeleteShader(f);
        std::vector<uint32_t> px(512 * 512, 0xC0FFFFFF);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2048, 2048, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gfx::Vertex3D), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(gfx::Vertex3D),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gfx::Vertex3D), reinterpret_cast<void*>(16));
        for (int i = 3; i < 10; ++i) glDisableVertexAttribArray(GLuint(i));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
    }
    ~RawGl() {
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &tex);
        glDeleteProgram(prog);
    }
    void begin() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 1280, 720);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(prog);
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    }
    void end() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 1280, 720, 0, 0, 1280, 720, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
};

// A static buffer: the sheet refills its buffer only after a change.
void BM_RawSheetFrame(benchmark::State& state) {
    RawGl gl;
    const auto& v = g_world->sheetQuads;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof v[0]), v.data(), GL_STATIC_DRAW);
    for (auto _ : state) {
        gl.begin();
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        gl.end();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_RawEmptyFrame(benchmark::State& state) {
    RawGl gl;
    for (auto _ : state) {
        gl.begin();
        gl.end();
    }
    state.SetItemsProcessed(state.iterations());
}

// Streamed quads in `draws` draw calls, as text and frames are laid out anew each frame.
void streamedLoop(benchmark::State& state, const std::vector<gfx::Vertex3D>& v, int draws, int items) {
    RawGl gl;
    const GLsizei perDraw = GLsizei(v.size() / 6 / std::size_t(draws) * 6);
    for (auto _ : state) {
        gl.begin();
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof v[0]), v.data(), GL_STREAM_DRAW);
        for (int d = 0; d < draws; ++d) glDrawArrays(GL_TRIANGLES, d * perDraw, perDraw);
        gl.end();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The list's frame, cursor, text, counter and page buttons come in 6 draws.
void BM_RawListFrame(benchmark::State& state) { streamedLoop(state, g_world->listQuads, 6, kRows); }

void BM_RawTextFrame(benchmark::State& state) { streamedLoop(state, g_world->textQuads, 1, kRows); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    World world;
    if (!world.open()) return 1;
    g_world = &world;
    benchmark::Initialize(&argc, argv);
    // The raw loops run last: they change OpenGL bindings behind the device's back.
    const char* pairs[][2] = {{"EmptyFrame", "RawEmptyFrame"},
                              {"SheetFrame", "RawSheetFrame"},
                              {"ListFrame", "RawListFrame"},
                              {"WarmTextFrame", "RawTextFrame"}};
    benchmark::RegisterBenchmark("EmptyFrame", BM_EmptyFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SheetFrame", BM_SheetFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListFrame", BM_ListFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WarmTextFrame", BM_WarmTextFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawEmptyFrame", BM_RawEmptyFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawSheetFrame", BM_RawSheetFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawListFrame", BM_RawListFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawTextFrame", BM_RawTextFrame)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double empty = reporter.times["EmptyFrame"], rawEmpty = reporter.times["RawEmptyFrame"];
    for (const auto& p : pairs) {
        const double ours = reporter.times[p[0]], raw = reporter.times[p[1]];
        if (ours <= 0 || raw <= 0) continue;
        std::printf("%s %.3f ms, %s %.3f ms, ratio %.2f", p[0], ours, p[1], raw, ours / raw);
        // Without the frame both share: what the widget itself costs against its raw quads.
        if (p[0] != std::string("EmptyFrame") && ours > empty && raw > rawEmpty)
            std::printf(", beyond the empty frame %.3f / %.3f ms, ratio %.2f", ours - empty, raw - rawEmpty,
                        (ours - empty) / (raw - rawEmpty));
        std::printf("\n");
    }
    g_world = nullptr;
    return 0;
}
