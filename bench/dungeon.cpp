// The busiest room of the demo dungeon drawn frame after frame, beside a raw
// OpenGL loop that draws as many textured quads in as many draws with as many
// textures, side by side in one run. The room is the dark hollow (darkness with
// its three lights, the moving floor, the monster pit) with the entrance's NPC,
// three slimes, a push-stone, a conveyor and foreground leaves added, so every
// layer of the drawing has work: background, gimmicks, shadows, characters,
// effects, foreground, darkness, key line and overview map. The room is entered
// again every 300 frames, so both sides repeat the same 300 frames.
//
// The raw loop replays the draws noted at OpenGL's draw call while the 300
// frames are recorded: as many vertices per draw, copies of the same textures
// bound and the same blend states set in the same order (harness/RecordedDraws),
// as 64-pixel quads spread over the screen.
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
#include "harness/RecordedDraws.h"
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
    // The draws of one recorded cycle, replayed by the raw side.
    bench::RecordedDraws draws{window};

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
        draws.recordRun(
            kCycleFrames, [&] { step(); }, [&] { dungeon->draw(); });
    }

    ~Room() {
        if (dungeon) dungeon->dispose();
        dungeon.reset();
        kari.reset();
        SpineChara::forgetSettings();
        g_flagValue = nullptr;
        std::error_code ignored;
        if (!tables.empty()) fs::remove_all(tables, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Room room;
    if (!room.open()) return std::fprintf(stderr, "the dark hollow did not open with its monsters and lights\n"), 1;
    room.record();
    room.draws.openRaw();
    room.restart();
    std::printf(
        "%d frames of the dark hollow: %.1f quads in %.1f draws a frame (%.1f screens filled) with %zu textures, %zu "
        "targets and %.1f blend changes, "
        "%zu monsters, %zu NPC, %zu lights, %d contacts\n",
        kCycleFrames, room.draws.quadsPerFrame(), room.draws.drawsPerFrame(), room.draws.screensFilledPerFrame(),
        room.draws.textures(), room.draws.targets(), room.draws.blendChangesPerFrame(),
        room.dungeon->state().monsterList.size(), room.dungeon->state().npcMap.size(),
        room.dungeon->state().lightList.size(), room.contacts);

    bench::SideBySide frames(room.window, argc, argv);
    frames.addFrame("DungeonFrame", [&] {
        room.step();
        room.dungeon->draw();
    });
    frames.addRaw("RawOpenGlFrame", [&] { room.draws.drawRaw(); });
    frames.run();
    const std::string line = frames.ratio("DungeonFrame", "RawOpenGlFrame", "dungeon frame", "raw OpenGL");
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}
