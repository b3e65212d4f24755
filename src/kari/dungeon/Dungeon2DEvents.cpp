// The room's events: what the setup builds from each, what running one does,
// and the follow-up once the player's animation or the message has ended.
#include <cstdio>
#include <cstdlib>

#include "core/FlagValue.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/StringUtil.h"
#include "gui/GuiContext.h"
#include "gui/InfoDialog2.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/dungeon/Dungeon2D.h"

namespace {

// Turns the room's event records into room state and carries them out in two halves. setupEvent
// adds what an event needs to the lists and writes its trigger into the grid, unless a flag rules
// it out. execDungeonEvent does the immediate part and, for boxes, switches and levers, leaves a
// message such as "!t203" with eventRunning set. finishEvent later reads that message, removes the
// box or turns the switch, and ends the event. refreshEvent rebuilds the room's events from the
// same records and the current flags.
constexpr int kMessageFont = 18;
// Picture for a fake floor or wall whose event names none.
constexpr const char* kDefaultFake = "nisekabe";

// Searching backwards from position 0 can only match at the start, so this is a plain prefix test.
bool startsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

// The trigger word's code, and the flag that follows the word (0 for none).
int triggerCode(const std::string& trigger, int& flag) {
    // No word is the beginning of another, so their order does not matter.
    static const struct {
        const char* word;
        TriggerCode code;
    } kWords[] = {{"key", TriggerCode::Key}, {"auto", TriggerCode::Auto}, {"attack", TriggerCode::Attack}};
    flag = 0;
    for (const auto& w : kWords) {
        if (!startsWith(trigger, w.word)) continue;
        // "key12" gives Key and flag 12; "auto" alone gives Auto and flag 0.
        const std::string rest = trigger.substr(std::string(w.word).size());
        if (!rest.empty()) flag = toInt(rest);
        return int(w.code);
    }
    // Any other text is no trigger, and nothing after it is read as a flag.
    return int(TriggerCode::None);
}

// The character after the word in a kind such as "monster2" (0 when none).
char typeAfter(const std::string& kind, std::size_t length) { return kind.size() > length ? kind[length] : 0; }

}  // namespace

// A nonzero code goes into the event layer and leaves the walls alone; zero opens the walls of the
// areas instead.
void Dungeon2D::writeCodes(const DungeonEvent& e, int code) {
    for (const Area& a : e.areas) {
        for (int y = a.y; y < a.y + a.h; ++y) {
            for (int x = a.x; x < a.x + a.w; ++x) {
                if (code != 0) m_s.grid.setEvent(x, y, code);
                else m_s.grid.setWall(x, y, 0);
            }
        }
    }
}

void Dungeon2D::setupEvents() {
    forgetAuto();
    for (DungeonEvent& e : m_s.eventList) setupEvent(e);
}

void Dungeon2D::setupEvent(DungeonEvent& e) {
    // An event already done leaves nothing in the room; a doneFlag of 0 means it has no such mark.
    if (e.doneFlag != 0 && getFlag(e.doneFlag)) return;
    int flag = 0;
    const int code = triggerCode(e.trigger, flag);
    // The flag after the trigger word must be set, or the event stays out until a later setup
    // finds it set.
    if (flag != 0 && !getFlag(flag)) return;
    if (e.areas.empty()) return;
    DungeonGrid& g = m_s.grid;
    const Area a0 = e.areas.front();
    const int cell0 = g.cellOf(a0.x, a0.y);
    const std::string& k = e.kind;
    // Replaces the area by three tiles in a row, so the event also answers from the tile on either
    // side. It must come before writeCodes, which reads the areas.
    const auto widen = [&]() { e.areas = {Area(a0.x - 1, a0.y, 3, 1)}; };
    if (k == "zenkei") {
        // For this kind the area's corner is in pixels, not tiles, packed into one number that
        // drawZenkei takes apart.
        m_s.zenkeiList.push_back({a0.y * m_s.mapPixelWidth + a0.x, e.argument});
        return;
    }
    if (k == "niseyuka" || k == "nisekabe") {
        const bool floor = k == "niseyuka";
        for (const Area& a : e.areas) {
            // One picture for each area, kept under its first cell; execDungeonEvent finds it
            // again by that cell.
            m_s.fakeList.push_back({g.cellOf(a.x, a.y), e.argument.empty() ? kDefaultFake : e.argument});
            for (int x = a.x; floor && x < a.x + a.w; ++x) g.setEvent(x, a.y, code);
            // The rows below the first become solid. A fake floor is triggered along its first
            // row, a fake wall from the columns just outside its left and right edges.
            for (int y = a.y + 1; y < a.y + a.h; ++y) {
                if (!floor) g.setEvent(a.x - 1, y, code), g.setEvent(a.x + a.w, y, code);
                for (int x = a.x; x < a.x + a.w; ++x) g.setWall(x, y, int(WallCode::Solid));
            }
        }
        return;
    }
    // Must be tested before "monster", which is also the beginning of this word. The type is the
    // character after its 10 letters.
    if (startsWith(k, "monsterpit")) {
        for (const Area& a : e.areas)
            addMonsterPit(a.x, a.y, e.valueNumber(), e.argument, typeAfter(k, 10), 1, 3, false);
        return;
    }
    if (k == "autowalk") {
        const bool right = e.valueNumber() != 0;
        for (const Area& a : e.areas) {
            for (int y = a.y; y < a.y + a.h; ++y) {
                int phase = 0;
                for (int x = a.x; x < a.x + a.w; ++x) {
                    addAutoWalk(x, y, right, phase);
                    // Each tile is 20 behind its left neighbour: 0, 150, 130 and so on. As
                    // drawGimmicks raises or lowers the phases, the bright spot runs along the
                    // belt in its direction.
                    phase -= 20;
                    if (phase < 0) phase += 170;
                }
            }
        }
        return;
    }
    if (k == "light") {
        if (g.inside(a0.x, a0.y)) m_s.lightList.push_back({cell0, 0});
        return;
    }
    if (startsWith(k, "monster")) {
        const DungeonData* data = m_kari->getDungeon(m_s.dungeonNo);
        const int respawn = data ? data->respawn : 0;
        const int moves = m_kari->getDungeonCount(m_s.dungeonNo);
        std::vector<DungeonState::DefeatRecord>& records = m_s.defeatedMap[m_s.roomNo];
        for (auto it = records.begin(); it != records.end();) {
            // A defeat expires once more than respawn moves have passed: with respawn 5, one
            // recorded at move 10 still holds at 15 and is dropped at 16. A respawn of 0 keeps it
            // for good.
            if (respawn != 0 && it->moves + respawn < moves) {
                it = records.erase(it);
                continue;
            }
            // Still counted as beaten at this tile, so it is not put back.
            if (it->x == a0.x && it->y == a0.y) return;
            ++it;
        }
        spawnMonster(e.argument, a0.x, a0.y, typeAfter(k, 7));
        return;
    }
    // Only the beginning is compared, so "tboxscript" gets a closed box here too.
    if (startsWith(k, "tbox")) {
        m_s.closedBoxList.push_back(cell0);
    } else if (k == "ebox") {
        m_s.eventBoxList.push_back({cell0, e.argument});
    } else if (k == "pushstone") {
        for (const Area& a : e.areas) addStone(a.x, a.y);
    } else if (k == "movefloor") {
        // Exactly two areas are needed, as their corners are the two points handed to
        // addMoveFloor.
        if (e.areas.size() != 2) g_message.fatal("movefloor parameter error");
        addMoveFloor(a0.x, a0.y, e.areas[1].x, e.areas[1].y, float(e.valueNumber()));
    } else if (k == "heal") {
        m_s.healList.push_back(cell0);
        widen();
    } else if (k == "switch" || k == "lever") {
        (k == "switch" ? m_s.switchList : m_s.leverList).push_back({cell0, getFlag(e.valueNumber())});
        widen();
    } else if (k == "gswitch") {
        m_s.gswitchList.push_back({e.argument, e.valueNumber(), getFlag(e.valueNumber()), cell0});
        widen();
    }
    // Kinds not named above, such as "text" or "move", need no more than this: their trigger in
    // the grid.
    writeCodes(e, code);
}

void Dungeon2D::squatDown() {
    if (m_player) m_player->setAnimation(m_player->useItemAnimation, false, true);
}

void Dungeon2D::openInfo(const std::string& text) {
    // Kept even when the dialog cannot be made.
    m_s.infoText = text;
    if (m_input && m_graphics && m_images)
        m_infoDialog = createInfoDialog(GuiContext{*m_input, *m_graphics, *m_images}, text, kMessageFont);
}

// Called with the tile the event is filed under; boxes and fake walls are looked up by its cell.
void Dungeon2D::execDungeonEvent(DungeonEvent& e, int x, int y) {
    const int cell = m_s.grid.cellOf(x, y);
    char text[512];
    // Cleared first, so finishEvent cannot repeat the follow-up of an earlier event.
    m_s.eventMessage.clear();
    const std::string& k = e.kind;
    Logger::print(&g_mainLog, "Dungeon2D: event %s %s at %d,%d", k.c_str(), e.argument.c_str(), x, y);
    if (k == "text" || k == "scriptstr") {
        runCommand(e.argument);
    } else if (k == "script") {
        startScript(e.argument);
    } else if (k == "ebox" || k == "tboxscript") {
        squatDown();
        // The letter tells finishEvent which list to use and the number which cell; until then the
        // box stays in the room.
        std::snprintf(text, sizeof text, k == "ebox" ? "!e%d" : "!t%d", cell);
        m_s.eventMessage = text;
        // An event box keeps its script in eventBoxList, where finishEvent takes it; the other
        // kind leaves its command waiting here.
        m_s.pendingCommand = k == "ebox" ? std::string() : e.argument;
        m_s.eventRunning = true;
    } else if (k == "tbox") {
        squatDown();
        const std::vector<std::string> parts = splitString(e.argument, ',');
        const int item = toInt(parts.front());
        // "12,3" is three of item 12; "12" alone is one.
        const int count = parts.size() == 2 ? toInt(parts[1]) : 1;
        const Item* record = m_kari->getItem(item);
        if (item == 0 || record == nullptr)
            g_message.fatal("execDungeonEvent error tbox:%s,%s", e.text.c_str(), e.argument.c_str());
        std::snprintf(text, sizeof text, "!t%d", cell);
        m_s.eventMessage = text;
        if (count == 1) std::snprintf(text, sizeof text, "%sを手に入れた", record->name.c_str());
        else std::snprintf(text, sizeof text, "%sを%d個手に入れた", record->name.c_str(), count);
        openInfo(text);
        // The item is given at once, while the box goes only in finishEvent.
        m_kari->addItem(item, count);
        m_s.eventRunning = true;
    } else if (k == "move") {
        const std::vector<std::string> p = splitString(e.argument, ',');
        // Two numbers are a place in this room. Three or four lead to goDungeon, with the dungeon
        // in front when there are four.
        if (p.size() < 2 || p.size() > 4)
            g_message.fatal("execDungeonEvent error move:%s,%s", e.text.c_str(), e.argument.c_str());
        if (p.size() == 2) {
            setPlayerPosition(toInt(p[0]), toInt(p[1]));
            m_kari->addDungeonCount(m_s.dungeonNo);
        } else {
            const int dungeon = p.size() == 4 ? toInt(p[0]) : m_s.dungeonNo;
            // Index of the first of the last three numbers: 0 for three, 1 for four.
            const std::size_t o = p.size() - 3;
            if (p.size() == 3) m_kari->addDungeonCount(m_s.dungeonNo);
            // The numbers come from p, a local copy, because the event may not outlive dispose().
            dispose();
            init();
            goDungeon(dungeon, toInt(p[o]), toInt(p[o + 1]), toInt(p[o + 2]));
            return;  // the event belonged to the room that is gone
        }
    } else if (k == "niseyuka" || k == "nisekabe") {
        for (auto it = m_s.fakeList.begin(); it != m_s.fakeList.end();) {
            if (it->cell != cell) {
                ++it;
                continue;
            }
            // Only the picture changes lists here; the walls stay closed until drawGimmicks has
            // finished the fade.
            m_s.crumbleList.push_back({it->name, 0, it->cell});
            it = m_s.fakeList.erase(it);
        }
    } else if (k == "heal") {
        squatDown();
        const std::vector<Mikata*>& party = m_kari->getParty();
        // With nobody in the party no dialog opens, and the event is not left running.
        if (!party.empty()) {
            for (Mikata* m : party) {
                m->hp = m->fullHp();
                m->mp = m->fullMp();
            }
            std::snprintf(text, sizeof text, party.size() == 1 ? "%sは回復した" : "%s達は回復した",
                          party.front()->name.c_str());
            openInfo(text);
            m_s.eventRunning = true;
        }
    } else if (k == "switch" || k == "lever") {
        const int flag = e.valueNumber();
        // The flag turns before the script starts, so the script sees the new state; the picture
        // follows in finishEvent.
        setFlag(flag, !getFlag(flag));
        startScript(e.argument);
        const Area& a = e.areas.front();
        // widen() moved the area's start one tile to the left, so adding 1 gives the cell kept in
        // the list: a switch at column 10 has an area starting at 9.
        std::snprintf(text, sizeof text, k == "switch" ? "!s%d" : "!l%d", m_s.grid.cellOf(a.x, a.y) + 1);
        m_s.eventMessage = text;
        m_s.eventRunning = true;
    }
    // Set without waiting for finishEvent. A move through goDungeon has already returned and does
    // not get here.
    if (e.setDone) setFlag(e.doneFlag, true);
}

// Beaten monsters stay away, because defeatedMap is not cleared and setupEvent consults it again.
void Dungeon2D::refreshEvent() {
    m_s.monsterList.clear();
    m_s.closedBoxList.clear();
    m_s.eventBoxList.clear();
    m_s.fakeList.clear();
    m_s.lightList.clear();
    m_s.healList.clear();
    m_s.switchList.clear();
    m_s.gswitchList.clear();
    m_s.leverList.clear();
    m_s.moveFloorList.clear();
    m_s.conveyorList.clear();
    m_s.monsterPitList.clear();
    // The grid is put back before the setup, which writes its walls and triggers into it; the
    // other way round they would be lost.
    m_s.grid.restoreCopies();
    setupEvents();
}

void Dungeon2D::finishEvent() {
    const std::string& m = m_s.eventMessage;
    // Needs the mark, a letter and at least one digit; with any other message only eventRunning is
    // reset.
    if (m.size() > 2 && m[0] == '!') {
        const int cell = std::atoi(m.c_str() + 2);
        // Turns only the state that is drawn, for the first entry with this cell; the flag was
        // already changed in execDungeonEvent.
        const auto toggle = [&](std::vector<DungeonState::SwitchState>& list, const char* sound) {
            for (DungeonState::SwitchState& s : list) {
                if (s.cell != cell) continue;
                s.on = !s.on;
                playSound(sound);
                return;
            }
        };
        switch (m[1]) {
            case 'e':
                for (auto it = m_s.eventBoxList.begin(); it != m_s.eventBoxList.end(); ++it) {
                    if (it->cell != cell) continue;
                    // Copied because erasing the entry destroys its text. The loop must then end,
                    // as the iterator is no longer valid.
                    const std::string script = it->script;
                    m_s.eventBoxList.erase(it);
                    startScript(script);
                    break;
                }
                break;
            case 'l':
                toggle(m_s.leverList, "lever.wav");
                break;
            case 's':
                toggle(m_s.switchList, "switch.wav");
                break;
            case 't':
                std::erase(m_s.closedBoxList, cell);
                break;
            default:
                break;
        }
    }
    m_s.eventRunning = false;
}
