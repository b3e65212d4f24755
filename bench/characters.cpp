// Fifty skeletal characters posed and drawn every frame, beside a raw OpenGL loop
// that uploads and draws the same quads (one draw per atlas page run) into a
// framebuffer of the same size, side by side in the same run. Prints both and
// their ratio.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; reads
// the demo characters from the source tree's content/.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "harness/BenchWindow.h"
#include "harness/RawFrame.h"
#include "harness/SideBySide.h"
#include "kari/OuterSpineChara.h"
#include "kari/SpineChara.h"

namespace {

constexpr int kCharacters = 50;

const char* kNames[] = {"rinsya", "kaede", "sora", "slime"};
const char* kMoves[] = {"walk", "run", "wait", "attack1"};

class NoKari : public OuterSpineChara {
public:
    const Action* getAction(const std::string&, int) override { return nullptr; }
    void startEffect(int, int, int) override {}
    void playVoice(const std::string&, const std::string&) override {}
    void playSound(const std::string&) override {}
};

// The quads of one drawn frame, as each character's batch held them, with the
// page picture each run was drawn with.
struct Run {
    std::string page;
    std::vector<gfx::ScreenVertex> vertices;
    GLuint texture = 0;
};

struct Scene {
    bench::BenchWindow window;
    NoKari kari;
    std::vector<std::unique_ptr<SpineChara>> cast;
    std::unique_ptr<bench::RawFrame> raw;
    std::vector<Run> runs;

    bool open() {
        if (!window.open("characters bench", {"sprite", "data"})) return false;
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<SpineChara>(window.graphics(), window.layer(), &kari, kNames[i % 4], 0);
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

    void captureRuns() {
        for (auto& c : cast) {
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
    }

    // The same quads with nothing but OpenGL: the vertices uploaded every frame
    // (the characters move), one draw per page run.
    void openRaw() {
        captureRuns();
        raw = std::make_unique<bench::RawFrame>(window, bench::RawFrame::Layout::Screen);
        std::map<std::string, GLuint> textures;
        std::size_t total = 0;
        for (Run& r : runs) {
            if (!textures.count(r.page)) {
                std::ifstream in(bench::contentDir() + "sprite/spine/" + r.page, std::ios::binary);
                const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                textures[r.page] = raw->addPng(png);
            }
            r.texture = textures[r.page];
            total += r.vertices.size();
        }
        raw->upload(nullptr, total * sizeof(gfx::ScreenVertex));
    }

    void rawFrame() {
        raw->begin();
        int first = 0;
        for (const Run& r : runs) {
            raw->write(std::size_t(first) * sizeof(gfx::ScreenVertex), r.vertices.data(),
                       r.vertices.size() * sizeof(gfx::ScreenVertex));
            raw->draw(r.texture, first, int(r.vertices.size()));
            first += int(r.vertices.size());
        }
        raw->end();
    }

    ~Scene() {
        raw.reset();
        cast.clear();
        SpineChara::forgetSettings();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Scene scene;
    if (!scene.open()) return 1;
    bench::SideBySide frames(scene.window, argc, argv);
    frames.addFrame("CharactersFrame", [&] { scene.frame(); });
    // The raw quads are those of a posed frame.
    scene.window.graphics().startDrawTexture();
    scene.frame();
    scene.window.graphics().endDrawTexture();
    scene.openRaw();
    frames.addRaw("RawOpenGlFrame", [&] { scene.rawFrame(); });
    frames.run();
    const double chars = frames.ms("CharactersFrame"), raw = frames.ms("RawOpenGlFrame");
    if (chars > 0 && raw > 0)
        std::printf("%d characters: posed and drawn %.3f ms a frame, raw OpenGL %.3f ms, ratio %.2f\n", kCharacters,
                    chars, raw, chars / raw);
    return 0;
}
