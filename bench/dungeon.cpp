// The busiest room of the demo dungeon drawn frame after frame, beside a raw
// OpenGL loop that draws as many textured quads in as many draws with as many
// textures, side by side in one run. The room is the dark hollow (darkness with
// its three lights, the moving floor, the monster pit) with the entrance's NPC,
// three slimes, a push-stone, a conveyor and foreground leaves added, so every
// layer of the drawing has work: background, gimmicks, shadows, characters,
// effects, foreground, darkness, key line and overview map. The room is entered
// again every 300 frames, so both sides repeat the same 300 frames.
//
// The raw loop knows how many vertices each of the room's draws had and which
// of its textures each one used (both taken at OpenGL's draw call while the 300
// frames are recorded): it draws them as 64-pixel quads spread over the screen
// with as many pictures of the demo bound in the same runs.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise; reads
// the demo content from the source tree's content/ (its tables converted to
// Shift-JIS in a scratch folder, as the packer does).
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCycleFrames = 300;
constexpr int kDungeon = 1, kRoom = 3;     // the dark hollow
constexpr int kEnterX = 40, kEnterY = 20;  // the view shows the hollow, two lights and the pit
constexpr std::uint32_t kDark = 0xB2000000;
constexpr int kQuadSize = 64;

// ---- what every OpenGL draw used while the frames are recorded

struct DrawRecord {
    int vertices = 0;
    GLuint texture = 0;
};
std::vector<DrawRecord>* g_draws = nullptr;
PFNGLDRAWARRAYSPROC g_realDrawArrays = nullptr;

void EPOXY_CALLSPEC countingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (g_draws) {
        // As triangles: a strip or fan of n vertices is n - 2 of them.
        const int triangles = mode == GL_TRIANGLES ? count / 3 : std::max(0, int(count) - 2);
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        g_draws->push_back({triangles * 3, GLuint(texture)});
    }
    g_realDrawArrays(mode, first, count);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Room {
    bench::BenchWindow window;
    fs::path tables;
    FlagValue flags;
    std::unique_ptr<Kari> kari;
    std::unique_ptr<Dungeon2D> dungeon;
    int frame = 0;
    int contacts = 0;
    // Per recorded frame, its draws; the distinct textures in the order they were first used.
    std::vector<std::vector<DrawRecord>> recorded;
    std::map<GLuint, int> textureRank;
    std::unique_ptr<bench::RawFrame> raw;
    std::vector<GLuint> rawTextures;
    int rawFrame = 0;

    bool open() {
        if (!window.open("dungeon bench", {"image", "sprite"})) return false;
        tables = fs::temp_directory_path() / ("mireva-bench-dungeon-" + std::to_string(getpid()));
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
        dungeon = std::make_unique<Dungeon2D>(nullptr, nullptr, kari.get(), &window.graphics(), &window.layer());
        restart();
        return dungeon->getPlayer() && dungeon->state().monsterList.size() == 3 && !dungeon->state().lightList.empty();
    }

    // The room entered afresh, with what its init script and the other rooms would add.
    void restart() {
        dungeon->init();
        dungeon->goDungeon(kDungeon, kRoom, kEnterX, kEnterY);
        DungeonState& s = dungeon->state();
        s.drawSkipFrames = 0;
        dungeon->setDarkColor(kDark);
        dungeon->addNPC(1, "sora", 37, 19);
        dungeon->moveChara(1, "r40,a,l40,d,r40,a,l40,d,r40,a,l40,d,r40,a,l40,d");
        for (const int x : {50, 53, 56}) dungeon->spawnMonster("slime", x, 19, '0');
        dungeon->addStone(41, 15);
        for (int x = 52; x < 58; ++x) dungeon->addAutoWalk(x, 20, true, (x - 52) * 20);
        s.zenkeiList.push_back({8 * 32 * s.mapPixelWidth + 34 * 32, "leaves"});
        s.zenkeiList.push_back({4 * 32 * s.mapPixelWidth + 48 * 32, "leaves"});
        frame = 0;
    }

    // One dungeon frame; a monster that reaches the player starts no battle here.
    void step() {
        if (frame == kCycleFrames) restart();
        dungeon->update();
        if (kari->getBattleGroup() != 0) {
            kari->setBattleGroup(0);
            ++contacts;
        }
        if (frame % 40 == 0) kari->startEffect(1, dungeon->getPlayer()->x + 40, dungeon->getPlayer()->height - 60);
        ++frame;
    }

    // One whole cycle with every draw noted.
    void record() {
        DirectGraphic& g = window.graphics();
        // Until its first call the entry point is epoxy's resolver, which would
        // call back into the counter for ever: one frame resolves it.
        g.startDrawTexture();
        dungeon->draw();
        g.endDrawTexture();
        g_realDrawArrays = epoxy_glDrawArrays;
        for (int f = 0; f < kCycleFrames; ++f) {
            step();
            recorded.emplace_back();
            g.startDrawTexture();
            g_draws = &recorded.back();
            epoxy_glDrawArrays = countingDrawArrays;
            dungeon->draw();
            epoxy_glDrawArrays = g_realDrawArrays;
            g_draws = nullptr;
            g.endDrawTexture();
        }
        glFinish();
        for (const auto& f : recorded)
            for (const DrawRecord& d : f) textureRank.emplace(d.texture, int(textureRank.size()));
    }

    // The raw side: one pool of quads as large as the busiest frame, streamed up
    // to each frame's count, drawn in the room's runs with a picture per texture.
    void openRaw() {
        std::size_t most = 0;
        for (const auto& f : recorded) {
            std::size_t n = 0;
            for (const DrawRecord& d : f) n += std::size_t(d.vertices);
            most = std::max(most, n);
        }
        raw = std::make_unique<bench::RawFrame>(window, bench::RawFrame::Layout::Screen);
        const char* pictures[] = {"image/zenkei.png", "image/dun1map.png",    "image/effect.png",
                                  "image/tama.png",   "image/bg_library.png", "image/bg_classroom.png"};
        std::vector<GLuint> loaded;
        for (const char* p : pictures) {
            const std::string png = readAll(bench::contentDir() + p);
            loaded.push_back(raw->addPng(std::vector<uint8_t>(png.begin(), png.end())));
        }
        for (std::size_t i = 0; i < textureRank.size(); ++i) rawTextures.push_back(loaded[i % loaded.size()]);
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
        const std::vector<DrawRecord>& draws = recorded[std::size_t(rawFrame)];
        rawFrame = (rawFrame + 1) % int(recorded.size());
        std::size_t total = 0;
        for (const DrawRecord& d : draws) total += std::size_t(d.vertices);
        raw->begin();
        raw->stream(m_pool.data(), total * sizeof(gfx::ScreenVertex));
        int first = 0;
        for (const DrawRecord& d : draws) {
            if (d.vertices > 0) raw->draw(rawTextures[std::size_t(textureRank.at(d.texture))], first, d.vertices);
            first += d.vertices;
        }
        raw->end();
    }

    double quadsPerFrame() const {
        double quads = 0;
        for (const auto& f : recorded)
            for (const DrawRecord& d : f) quads += d.vertices / 6.0;
        return recorded.empty() ? 0 : quads / double(recorded.size());
    }
    double drawsPerFrame() const {
        double draws = 0;
        for (const auto& f : recorded) draws += double(f.size());
        return recorded.empty() ? 0 : draws / double(recorded.size());
    }

    ~Room() {
        raw.reset();
        if (dungeon) dungeon->dispose();
        dungeon.reset();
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
    Room room;
    if (!room.open()) return std::fprintf(stderr, "the dark hollow did not open with its monsters and lights\n"), 1;
    room.record();
    room.openRaw();
    room.restart();
    std::printf(
        "%d frames of the dark hollow: %.1f quads in %.1f draws a frame with %zu textures, %zu monsters, %zu NPC, "
        "%zu lights, %d contacts\n",
        kCycleFrames, room.quadsPerFrame(), room.drawsPerFrame(), room.textureRank.size(),
        room.dungeon->state().monsterList.size(), room.dungeon->state().npcMap.size(),
        room.dungeon->state().lightList.size(), room.contacts);

    bench::SideBySide frames(room.window, argc, argv);
    frames.addFrame("DungeonFrame", [&] {
        room.step();
        room.dungeon->draw();
    });
    frames.addRaw("RawOpenGlFrame", [&] { room.drawRaw(); });
    frames.run();
    const std::string line = frames.ratio("DungeonFrame", "RawOpenGlFrame", "dungeon frame", "raw OpenGL");
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}
