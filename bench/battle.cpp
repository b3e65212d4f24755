// A battle of eight fighters (the demo party of three against five forest
// monsters) run under scripted buttons, beside a raw OpenGL loop that draws as
// many textured quads in as many draws as the battle drew, side by side in one
// run. Every bench frame is one battle frame; the battle restarts from the same
// seed every 600 frames, so both sides repeat the same 600-frame fight (swings,
// skills, projectiles, effects, popups, gauges). Prints both and their ratio.
//
// The raw loop replays the draws noted at OpenGL's draw call during one
// recorded fight: as many vertices per draw, copies of the same textures bound
// and the same blend states set in the same order (harness/RecordedDraws), as
// 64-pixel quads spread over the screen, so it measures the cost of the draws
// and their state changes, not of the battle's own fill.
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
#include "harness/RecordedDraws.h"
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
    // The draws of one recorded fight, replayed by the raw side.
    bench::RecordedDraws draws{window};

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

    // One whole fight with every draw noted (the device's own composition of
    // the frame is not the battle's, so only its drawing is noted).
    void record() {
        draws.recordRun(
            kFightFrames, [&] { step(); }, [&] { battle->draw(); });
    }

    ~Fight() {
        if (battle) battle->dispose();
        battle.reset();
        kari.reset();
        SpineChara::forgetSettings();
        g_flagValue = nullptr;
        std::error_code ignored;
        if (!tables.empty()) fs::remove_all(tables, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Fight fight;
    if (!fight.open()) return std::fprintf(stderr, "the battle did not start with eight fighters\n"), 1;
    fight.record();
    const int state = fight.battle->getState();
    fight.draws.openRaw();
    fight.restart();
    std::printf(
        "%d frames of eight fighters, %d casts: %.1f quads in %.1f draws a frame (%.1f screens filled) with %zu "
        "textures, "
        "%zu targets and %.1f blend "
        "changes, up to %d projectiles at once, state %d at the end\n",
        kFightFrames, fight.casts, fight.draws.quadsPerFrame(), fight.draws.drawsPerFrame(),
        fight.draws.screensFilledPerFrame(), fight.draws.textures(), fight.draws.targets(),
        fight.draws.blendChangesPerFrame(), fight.mostTamas, state);

    bench::SideBySide frames(fight.window, argc, argv);
    frames.addFrame("BattleFrame", [&] {
        fight.step();
        fight.battle->draw();
    });
    frames.addRaw("RawOpenGlFrame", [&] { fight.draws.drawRaw(); });
    frames.run();
    const std::string line = frames.ratio("BattleFrame", "RawOpenGlFrame", "battle frame", "raw OpenGL");
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}
