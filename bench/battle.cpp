// A battle of eight fighters (the demo party of three against five forest
// monsters) run under scripted buttons, beside a raw OpenGL loop that draws as
// many textured quads in as many draws as the battle drew, side by side in one
// run. Every bench frame is one battle frame; the battle restarts from the same
// seed every 600 frames, so both sides repeat the same 600-frame fight (swings,
// skills, projectiles, effects, popups, gauges). Prints both and their ratio.
//
// The raw loop knows only how many vertices each of the battle's draws had (they
// are counted at OpenGL's draw call during one recorded fight): it draws them as
// 64-pixel quads of the battle's projectile sheet spread over the screen, so it
// measures the cost of the draws and quads, not of the battle's own fill.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; reads
// the demo content from the source tree's content/ (its tables converted to
// Shift-JIS in a scratch folder, as the packer does).
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PackTool.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "graphics/DirectGraphic.h"
#include "harness/BenchWindow.h"
#include "harness/RawFrame.h"
#include "harness/SideBySide.h"
#include "kari/Kari.h"
#include "kari/Mikata.h"
#include "kari/SpineChara.h"
#include "kari/battle/Battle2D.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFightFrames = 600;
constexpr uint32_t kSeed = 12345;
constexpr int kDungeon = 1, kGroup = 2;  // a wolf and two slimes
constexpr int kExtraEnemy = 1;           // two more slimes make five
constexpr int kExtraEnemies = 2;
constexpr int kQuadSize = 64;

// ---- counting the vertices of every OpenGL draw while a fight is recorded

std::vector<int>* g_drawVertices = nullptr;
PFNGLDRAWARRAYSPROC g_realDrawArrays = nullptr;

void EPOXY_CALLSPEC countingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (g_drawVertices) {
        // As triangles: a strip or fan of n vertices is n - 2 of them.
        const int triangles = mode == GL_TRIANGLES ? count / 3 : std::max(0, int(count) - 2);
        g_drawVertices->push_back(triangles * 3);
    }
    g_realDrawArrays(mode, first, count);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The leader walks to the nearest standing enemy and swings at it.
Battle2D::Controls chase(const Battle2D& battle, int frame) {
    Battle2D::Controls in;
    const SpineChara* me = battle.getLeader();
    const SpineChara* target = nullptr;
    for (const SpineChara* e : battle.getEnemies()) {
        if (e->state == SpineChara::Dead) continue;
        if (!target || std::abs(e->x - me->x) < std::abs(target->x - me->x)) target = e;
    }
    if (!me || !target) return in;
    if (std::abs(target->x - me->x) > 90) (target->x < me->x ? in.leftHeld : in.rightHeld) = true;
    else if (me->isFacingLeft() != (target->x < me->x)) (target->x < me->x ? in.leftHeld : in.rightHeld) = true;
    else in.b = frame % 6 == 0 ? 1 : 0;
    if (target->groundY < me->groundY - 10) in.upHeld = true;
    if (target->groundY > me->groundY + 10) in.downHeld = true;
    return in;
}

// The casts the allies take turns at: fire, ice and thunder balls and a heal.
constexpr int kCasts[] = {2, 11, 12, 3};
constexpr int kCastEvery = 20;

struct Fight {
    bench::BenchWindow window;
    fs::path tables;
    FlagValue flags;
    std::unique_ptr<Kari> kari;
    std::unique_ptr<Battle2D> battle;
    int frame = 0;
    int mostTamas = 0, casts = 0;
    // Per recorded frame, the vertex count of each of the battle's draws.
    std::vector<std::vector<int>> recorded;
    std::unique_ptr<bench::RawFrame> raw;
    GLuint rawTexture = 0;
    int rawFrame = 0;

    bool open() {
        if (!window.open("battle bench", {"image", "sprite"})) return false;
        tables = fs::temp_directory_path() / ("mireva-bench-battle-" + std::to_string(getpid()));
        fs::create_directories(tables);
        for (const auto& entry : fs::directory_iterator(bench::contentDir() + "data")) {
            const std::string name = entry.path().filename().string();
            const std::string text = readAll(entry.path());
            const bool table = entry.path().extension() == ".csv" || entry.path().extension() == ".ini";
            std::ofstream(tables / name, std::ios::binary) << (table ? pack::toShiftJis(text, name) : text);
        }
        g_fileManager.addCategory("data", tables.string(), false, true, false);
        g_flagValue = &flags;
        flags.setInt(Kari::kEpisodeValue, 1);
        SpineChara::forgetSettings();
        kari = std::make_unique<Kari>(nullptr, flags, Kari::Services{&window.graphics(), &window.layer(), nullptr});
        for (int id : {1, 2, 3}) kari->joinParty(id, 5);
        battle = std::make_unique<Battle2D>(nullptr, nullptr, kari.get(), window.graphics(), window.layer());
        restart();
        return battle->getAllies().size() + battle->getEnemies().size() == 8;
    }

    void restart() {
        battle->dispose();
        battle->setSeed(kSeed);
        kari->setBattle(kDungeon, kGroup, "1", "", "");
        battle->init();
        for (int i = 0; i < kExtraEnemies; ++i) battle->addEnemy(kExtraEnemy);
        battle->arrangeEnemies("1");
        battle->fillGrid();
        frame = 0;
    }

    // One battle frame: the fight under the buttons, then its drawing.
    void step() {
        if (frame == kFightFrames) restart();
        if (frame % kCastEvery == 0) cast(frame / kCastEvery);
        battle->runFrame(chase(*battle, frame));
        mostTamas = std::max(mostTamas, int(battle->getTamas().size()));
        ++frame;
    }

    // An ally other than the leader casts (with the MP topped up), so that
    // projectiles and effects fly all fight long.
    void cast(int turn) {
        const auto& allies = battle->getAllies();
        if (allies.size() < 2) return;
        SpineChara* c = allies[1 + std::size_t(turn) % (allies.size() - 1)];
        if (Battle2D::isDown(c)) return;
        if (Mikata* m = battle->memberOf(c)) m->mp = m->fullMp();
        if (battle->useSkill(c, kCasts[turn % 4])) ++casts;
    }

    // One whole fight with every draw counted (the device's own composition of
    // the frame is not the battle's, so only its drawing is counted).
    void record() {
        DirectGraphic& g = window.graphics();
        // Until its first call the entry point is epoxy's resolver, which would
        // call back into the counter for ever: one frame resolves it.
        g.startDrawTexture();
        battle->draw();
        g.endDrawTexture();
        g_realDrawArrays = epoxy_glDrawArrays;
        for (int f = 0; f < kFightFrames; ++f) {
            step();
            std::fprintf(stderr, "f%d st%d tamas%zu\n", f, battle->getState(), battle->getTamas().size());
            recorded.emplace_back();
            g.startDrawTexture();
            g_drawVertices = &recorded.back();
            epoxy_glDrawArrays = countingDrawArrays;
            battle->draw();
            epoxy_glDrawArrays = g_realDrawArrays;
            g_drawVertices = nullptr;
            g.endDrawTexture();
        }
        glFinish();
    }

    // The raw side: one pool of quads as large as the busiest frame, streamed
    // up to each frame's count, then drawn in the battle's runs.
    void openRaw() {
        std::size_t most = 0;
        for (const auto& f : recorded) {
            std::size_t n = 0;
            for (int v : f) n += std::size_t(v);
            most = std::max(most, n);
        }
        raw = std::make_unique<bench::RawFrame>(window, bench::RawFrame::Layout::Screen);
        const std::string png = readAll(bench::contentDir() + "image/tama.png");
        rawTexture = raw->addPng(std::vector<uint8_t>(png.begin(), png.end()));
        m_pool.clear();
        const int perRow = 1280 / kQuadSize * 2;
        for (std::size_t q = 0; q * 6 < most + 6; ++q) {
            const float x = float(int(q) % perRow * kQuadSize / 2), y = float(int(q) / perRow % 20 * kQuadSize / 2);
            const float x1 = x + kQuadSize, y1 = y + kQuadSize;
            const gfx::ScreenVertex v[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0},
                                            {x1, y, 0, 1, 0xFFFFFFFF, 1, 0},
                                            {x, y1, 0, 1, 0xFFFFFFFF, 0, 1},
                                            {x1, y1, 0, 1, 0xFFFFFFFF, 1, 1}};
            m_pool.insert(m_pool.end(), {v[0], v[1], v[2], v[2], v[1], v[3]});
        }
        raw->upload(nullptr, m_pool.size() * sizeof(gfx::ScreenVertex));
    }

    void drawRaw() {
        const std::vector<int>& draws = recorded[std::size_t(rawFrame)];
        rawFrame = (rawFrame + 1) % int(recorded.size());
        std::size_t total = 0;
        for (int v : draws) total += std::size_t(v);
        raw->begin();
        raw->stream(m_pool.data(), total * sizeof(gfx::ScreenVertex));
        int first = 0;
        for (int v : draws) {
            if (v > 0) raw->draw(rawTexture, first, v);
            first += v;
        }
        raw->end();
    }

    double quadsPerFrame() const {
        double quads = 0;
        for (const auto& f : recorded)
            for (int v : f) quads += v / 6.0;
        return recorded.empty() ? 0 : quads / double(recorded.size());
    }
    double drawsPerFrame() const {
        double draws = 0;
        for (const auto& f : recorded) draws += double(f.size());
        return recorded.empty() ? 0 : draws / double(recorded.size());
    }

    ~Fight() {
        raw.reset();
        if (battle) battle->dispose();
        battle.reset();
        kari.reset();
        SpineChara::forgetSettings();
        g_flagValue = nullptr;
        std::error_code ignored;
        if (!tables.empty()) fs::remove_all(tables, ignored);
    }

private:
    std::vector<gfx::ScreenVertex> m_pool;
};

}  // namespace

int main(int argc, char** argv) {
    Fight fight;
    if (!fight.open()) return std::fprintf(stderr, "the battle did not start with eight fighters\n"), 1;
    fight.record();
    const int state = fight.battle->getState();
    fight.openRaw();
    fight.restart();
    std::printf(
        "%d frames of eight fighters, %d casts: %.1f quads in %.1f draws a frame, up to %d projectiles at once, "
        "state %d at the end\n",
        kFightFrames, fight.casts, fight.quadsPerFrame(), fight.drawsPerFrame(), fight.mostTamas, state);

    bench::SideBySide frames(fight.window, argc, argv);
    frames.addFrame("BattleFrame", [&] {
        fight.step();
        fight.battle->draw();
    });
    frames.addRaw("RawOpenGlFrame", [&] { fight.drawRaw(); });
    frames.run();
    const std::string line = frames.ratio("BattleFrame", "RawOpenGlFrame", "battle frame", "raw OpenGL");
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}
