// Fifty skeletal characters posed and drawn every frame, beside a raw OpenGL loop
// that uploads and draws the same quads (one draw per atlas page run) into a
// framebuffer of the same size, in the same run. Prints both and their ratio.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; reads
// the demo characters from the source tree's content/.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "kari/OuterSpineChara.h"
#include "kari/SpineChara.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kCharacters = 50;

// The source tree's content folder, found from this file's own path.
std::string contentDir() {
    std::string file = __FILE__;
    file = file.substr(0, file.find_last_of('/'));
    return file.substr(0, file.find_last_of('/')) + "/content/";
}

const char* kNames[] = {"rinsya", "kaede", "sora", "slime"};
const char* kMoves[] = {"walk", "run", "wait", "attack1"};

class NoKari : public OuterSpineChara {
public:
    const Action* getAction(const std::string&, int) override { return nullptr; }
    void startEffect(int, int, int) override {}
    void playVoice(const std::string&, const std::string&) override {}
    void playSound(const std::string&) override {}
};

struct Scene {
    gfx::NativeWindow* window = nullptr;
    std::unique_ptr<TextProperty> config;
    std::unique_ptr<DirectGraphic> graphics;
    std::unique_ptr<ImageLayer> layer;
    NoKari kari;
    std::vector<std::unique_ptr<SpineChara>> cast;

    bool open() {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        if (!gfx::initVideo(&error)) return std::fprintf(stderr, "video: %s\n", error.c_str()), false;
        gfx::WindowOptions o;
        o.title = "characters bench";
        o.visible = false;
        window = gfx::createGlWindow(o, &error);
        if (!window) return std::fprintf(stderr, "window: %s\n", error.c_str()), false;
        const std::string content = contentDir();
        g_fileManager.addCategory("sprite", content + "sprite", false, true, false);
        g_fileManager.addCategory("data", content + "data", false, true, false);
        const std::string ini = "[window]\nlarge=0\nvsync=0\n";
        config = std::make_unique<TextProperty>(ini.data(), ini.size());
        g_config = config.get();
        graphics = std::make_unique<DirectGraphic>();
        g_directGraphic = graphics.get();
        graphics->init(window, 1280, 720, true, false);
        layer = std::make_unique<ImageLayer>(*graphics);
        g_imageLayer = layer.get();
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<SpineChara>(*graphics, *layer, &kari, kNames[i % 4], 0);
            c->resetAction();
            c->setAnimation(kMoves[i / 4 % 4], true, false);
            c->place(60 + (i % 10) * 120, 180 + (i / 10) * 120, 0, 0);
            cast.push_back(std::move(c));
        }
        return true;
    }

    // One frame of the game's work: pose every character, then draw them.
    void frame() {
        for (auto& c : cast) {
            c->idle = false;
            c->update(0, 0);
        }
        for (auto& c : cast) c->draw(0, 0);
    }

    ~Scene() {
        cast.clear();
        SpineChara::forgetSettings();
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

void BM_CharactersFrame(benchmark::State& state) {
    DirectGraphic& g = *g_scene->graphics;
    for (auto _ : state) {
        g.startDrawTexture();
        g_scene->frame();
        g.endDrawTexture();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The quads of one drawn frame, as each character's batch held them, with the
// page picture each run was drawn with.
struct Run {
    std::string page;
    std::vector<gfx::ScreenVertex> vertices;
};

std::vector<Run> captureRuns() {
    std::vector<Run> runs;
    for (auto& c : g_scene->cast) {
        skel::Skeleton& sk = c->getCurrent()->getSkeleton();
        for (const skel::Slot* slot : sk.getDrawOrder()) {
            if (!slot->attachment || slot->attachment->kind != skel::Attachment::Kind::Region) continue;
            const auto& r = static_cast<const skel::RegionAttachment&>(*slot->attachment);
            const std::string page = c->sectionName + ".png";
            if (runs.empty() || runs.back().page != page) runs.push_back({page, {}});
            float w[8];
            r.computeWorldVertices(sk.x, sk.y, *slot->bone, w);
            gfx::ScreenVertex v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = {w[2 * i], w[2 * i + 1], 0, 1, 0xFFFFFFFF, r.uvs[2 * i], r.uvs[2 * i + 1]};
            runs.back().vertices.insert(runs.back().vertices.end(), {v[0], v[1], v[2], v[2], v[1], v[3]});
        }
    }
    return runs;
}

GLuint pageTexture(const std::string& page) {
    std::ifstream in(contentDir() + "sprite/spine/" + page, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::DecodedImage img;
    gfx::decodePng(png.data(), png.size(), img, nullptr);
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(img.width), GLsizei(img.height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, img.data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return tex;
}

// The same quads with nothing but OpenGL: the vertices uploaded every frame (the
// characters move), one draw per page run into a 2048 x 2048 framebuffer, then a
// full-screen copy like the frame's composition.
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

    const std::vector<Run> runs = captureRuns();
    std::map<std::string, GLuint> textures;
    std::size_t total = 0;
    for (const Run& r : runs) {
        if (!textures.count(r.page)) textures[r.page] = pageTexture(r.page);
        total += r.vertices.size();
    }
    GLuint target, fbo, vao, vbo;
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
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(gfx::ScreenVertex)), nullptr, GL_DYNAMIC_DRAW);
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
        glBindVertexArray(vao);
        GLint first = 0;
        for (const Run& r : runs) {
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * GLint(sizeof(gfx::ScreenVertex))),
                            GLsizeiptr(r.vertices.size() * sizeof(gfx::ScreenVertex)), r.vertices.data());
            glBindTexture(GL_TEXTURE_2D, textures[r.page]);
            glDrawArrays(GL_TRIANGLES, first, GLsizei(r.vertices.size()));
            first += GLint(r.vertices.size());
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 1280, 720, 0, 0, 1280, 720, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    for (auto& [name, tex] : textures) glDeleteTextures(1, &tex);
    glDeleteProgram(prog);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    using Run = benchmark::BenchmarkReporter::Run;
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    Scene scene;
    if (!scene.open()) return 1;
    g_scene = &scene;
    benchmark::Initialize(&argc, argv);
    // The raw loop runs last: it changes OpenGL bindings behind the device's back.
    benchmark::RegisterBenchmark("CharactersFrame", BM_CharactersFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawOpenGlFrame", BM_RawOpenGlFrame)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double chars = reporter.times["CharactersFrame"], raw = reporter.times["RawOpenGlFrame"];
    if (chars > 0 && raw > 0)
        std::printf("%d characters: posed and drawn %.3f ms a frame, raw OpenGL %.3f ms, ratio %.2f\n", kCharacters,
                    chars, raw, chars / raw);
    g_scene = nullptr;
    return 0;
}
