// A frame of many textured quads: through VertexBatch and DirectGraphic's frame,
// and the same quads drawn by a minimal raw OpenGL loop into a framebuffer of
// the same size, in the same run. Prints both and their ratio.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/VertexBatch.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kColumns = 50, kRows = 40, kSide = 24;  // 2000 quads
constexpr int kTexture = 32;

std::vector<uint8_t> picture() {
    std::vector<uint32_t> px(kTexture * kTexture);
    for (int i = 0; i < kTexture * kTexture; ++i) px[size_t(i)] = 0xC0000000U | uint32_t(i * 2654435761U) >> 8;
    std::vector<uint8_t> png;
    gfx::encodePng(px.data(), kTexture, kTexture, kTexture, true, png);
    return png;
}

class BytesLoader : public ImageListener {
public:
    std::unique_ptr<char[]> loadImageData(const std::string&, int* size) override {
        const auto png = picture();
        auto bytes = std::make_unique<char[]>(png.size());
        std::memcpy(bytes.get(), png.data(), png.size());
        *size = int(png.size());
        return bytes;
    }
};

// The quads as six screen vertices each, with the system's half-pixel offsets.
std::vector<gfx::ScreenVertex> quads() {
    std::vector<gfx::ScreenVertex> v;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float x = float(c * kSide) - 0.5f, y = float(r * kSide) - 0.5f, s = float(kSide);
            const uint32_t col = 0xFFFFFFFF;
            const gfx::ScreenVertex tl{x, y, 0, 1, col, 0, 0}, tr{x + s, y, 0, 1, col, 1, 0};
            const gfx::ScreenVertex bl{x, y + s, 0, 1, col, 0, 1}, br{x + s, y + s, 0, 1, col, 1, 1};
            v.insert(v.end(), {tl, tr, bl, bl, tr, br});
        }
    return v;
}

struct Scene {
    gfx::NativeWindow* window = nullptr;
    std::unique_ptr<TextProperty> config;
    std::unique_ptr<DirectGraphic> graphics;
    std::unique_ptr<ImageLayer> layer;
    BytesLoader loader;
    std::unique_ptr<VertexBatch> batch;

    bool open() {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        if (!gfx::initVideo(&error)) return std::fprintf(stderr, "video: %s\n", error.c_str()), false;
        gfx::WindowOptions o;
        o.title = "graphics bench";
        o.visible = false;
        window = gfx::createGlWindow(o, &error);
        if (!window) return std::fprintf(stderr, "window: %s\n", error.c_str()), false;
        const std::string ini = "[window]\nlarge=0\nvsync=0\n";
        config = std::make_unique<TextProperty>(ini.data(), ini.size());
        g_config = config.get();
        graphics = std::make_unique<DirectGraphic>();
        g_directGraphic = graphics.get();
        graphics->init(window, 1280, 720, true, false);
        layer = std::make_unique<ImageLayer>(*graphics);
        g_imageLayer = layer.get();
        batch = std::make_unique<VertexBatch>(*graphics);
        batch->imageNumber = layer->addImage("bench", 0, 0, &loader, 0);
        const auto v = quads();
        for (size_t i = 0; i < v.size(); i += 6) batch->add(&v[i]);
        batch->rebuild();
        return true;
    }

    ~Scene() {
        batch.reset();
        layer.reset();
        graphics.reset();
        g_imageLayer = nullptr;
        g_directGraphic = nullptr;
        g_config = nullptr;
        gfx::destroyGlWindow(window);
        gfx::quitVideo();
    }
};

Scene* g_scene = nullptr;

void BM_VertexBatchFrame(benchmark::State& state) {
    DirectGraphic& g = *g_scene->graphics;
    for (auto _ : state) {
        g.startDrawTexture();
        g_scene->batch->draw();
        g.endDrawTexture();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

// The same quads with nothing but OpenGL: one program, one buffer, one draw into
// a 2048 x 2048 framebuffer, then a full-screen copy like the frame's composition.
void BM_RawOpenGlFrame(benchmark::State& state) {
    const char* vs =
        "#version 330 core\nlayout(location=0) in vec4 p; layout(location=1) in vec4 c;"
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
    GLuint prog = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);

    gfx::DecodedImage img;
    const auto png = picture();
    gfx::decodePng(png.data(), png.size(), img, nullptr);
    GLuint tex, target, fbo, vao, vbo;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 img.data.data());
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
    const auto verts = quads();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(gfx::ScreenVertex)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(gfx::ScreenVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(gfx::ScreenVertex),
                          reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gfx::ScreenVertex), reinterpret_cast<void*>(20));
    for (int i = 3; i < 10; ++i) glDisableVertexAttribArray(GLuint(i));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);

    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 1280, 720);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(prog);
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
        // The composition: the frame copied onto a back buffer of the same size.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 1280, 720, 0, 0, 1280, 720, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &tex);
    glDeleteProgram(prog);
}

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
    Scene scene;
    if (!scene.open()) return 1;
    g_scene = &scene;
    benchmark::Initialize(&argc, argv);
    // The raw loop runs last: it changes OpenGL bindings behind the device's back.
    benchmark::RegisterBenchmark("VertexBatchFrame", BM_VertexBatchFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawOpenGlFrame", BM_RawOpenGlFrame)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double batch = reporter.times["VertexBatchFrame"], raw = reporter.times["RawOpenGlFrame"];
    if (batch > 0 && raw > 0)
        std::printf("VertexBatch frame %.3f ms, raw OpenGL frame %.3f ms, ratio %.2f\n", batch, raw, batch / raw);
    g_scene = nullptr;
    return 0;
}
