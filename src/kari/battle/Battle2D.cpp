/*
 * Takes a battle from set-up to exit, with m_random doubling as the sign that one is live: init
 * creates it, dispose drops it, and runFrame and dispose do nothing without it. Each frame copies
 * the input into a Controls value, serves effects and popups, then goes to a cut-in, to a result
 * screen waiting for a button, or to fightFrame. The order inside fightFrame matters: leader,
 * other allies, defeat check, enemies, victory check, projectiles, grid, pushing apart, character
 * updates and last the counters.
 */
#include "kari/battle/Battle2D.h"

#include <algorithm>
#include <cstdio>

#include "core/ConfigKeys.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "graphics/ChangePart.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "graphics/SplitTexture.h"
#include "graphics/WindowImageDraw.h"
#include "gui/TexturePacker.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"
#include "kari/battle/EffectDraw.h"
#include "kari/battle/SpriteSorter.h"
#include "sound/MusicLib.h"

namespace {

// Item ids and flag numbers share this list. kSealFlagBase is an offset to which a member's id is
// added, so member 3 reads flag 803.
enum : int {
    kEscapeItem = 30,
    kSpecialItem = 31,
    kUltimateItem = 32,
    kComboRateItem15 = 36,
    kComboRateItem20 = 37,
    kSpecialLimitFlag = 5200,
    kUltimateLimitFlag = 5201,
    kSealFlagBase = 800,
    kFirstFaceFlag = 1100,
    kWideEnemy = 103,
    kLimitQuest = 15,
    kRevivalEffect = 8,
};

// Without a flag table every flag reads as unset.
bool flagSet(int number) { return g_flagValue != nullptr && g_flagValue->getFlags().get(number); }

void stopSounds() {
    if (g_musicLib) g_musicLib->stopAll();
}

void playSe(const std::string& file) {
    if (g_musicLib && !file.empty()) g_musicLib->play("se", file, 0, true);
}

}  // namespace

// Makes only what outlasts a single fight: the white image, the gauge colours and the action list.
// Everything else waits for init, which can run many times on one object.
Battle2D::Battle2D(SceneBase* scene, InputDevice* input, Kari* kari, DirectGraphic& graphics, ImageLayer& images)
    : m_scene(scene), m_input(input), m_kari(kari), m_graphics(graphics), m_images(images) {
    m_whiteImage = m_images.addImage("white_b.png", 0, 0, nullptr, 0);
    m_hpRamp = makeRamp(0xff15df1d, 0xfffff000, 0xfff70f3a);
    m_mpRamp = makeRamp(0xff0a00b2, 0x3985a4, 0xff42424a);
    Action::createActionList(m_actions);
}

// Ends a battle that is still live before the members go, then gives back the image the
// constructor added.
Battle2D::~Battle2D() {
    dispose();
    if (m_whiteImage >= 0) m_images.removeImage(m_whiteImage);
    m_allyCharas.clear();
}

// ---- what the characters ask of the battle ----

const Action* Battle2D::getAction(const std::string& section, int number) {
    const Action* a = Action::find(m_actions, section, number);
    // startAction passes the result on without a check, so a number with no action is reported as
    // fatal here.
    if (!a) g_message.fatal("Kari::getAction chara:%s no:%d", section.c_str(), number);
    return a;
}

void Battle2D::startEffect(int effect, int x, int y) {
    // The characters' and the hits' effects play on the party state's
    // animations, in stage coordinates: the battle draws them at the camera offset.
    if (EffectDraw* shared = m_kari->getEffectDraw()) shared->start(x, y, effect);
}

void Battle2D::playVoice(const std::string& section, const std::string& voice) {
    // Each section has its own sound group, named "v" plus the section.
    if (g_musicLib && !voice.empty()) g_musicLib->play("v" + section, voice, 0, true);
}

void Battle2D::playSound(const std::string& name) { playSe(name); }

// ---- life cycle ----

void Battle2D::createParts() {
    // A seed set by the caller wins over the one in the configuration; a nonzero seed makes the
    // random numbers repeatable.
    uint32_t seed = m_seed;
    if (seed == 0 && g_config) seed = uint32_t(g_config->getInt(cfg::debugBattleSeed));
    m_random = seed != 0 ? std::make_unique<MersenneTwister>(seed) : std::make_unique<MersenneTwister>();
    // EffectDraw is handed the generator's address, so m_random has to exist first; dispose drops
    // the two in the opposite order.
    m_effects = std::make_unique<EffectDraw>(m_graphics, m_images, m_random.get());
    m_effects->loadFile();
    m_sorter = std::make_unique<SpriteSorter>();
    m_tamaSheet = std::make_unique<TexturePacker>(m_graphics, m_images, "tama.png", "tama.xml");
    m_faceSheet = std::make_unique<TexturePacker>(m_graphics, m_images, "face.png", "face.xml");
    for (int font = 0; font < 4; ++font) m_faceSheet->loadNumberFont(font);
}

void Battle2D::setUpCombos() {
    // An owned item's value1 replaces the default: without item 31, for example, the special
    // move's base stays at 12.
    const auto itemNumber = [&](int id, int fallback) {
        const Item* item = m_kari->hasItem(id) ? m_kari->getItem(id) : nullptr;
        return item ? item->value1 : fallback;
    };
    m_escapeFrames = itemNumber(kEscapeItem, kDefaultEscapeFrames);
    m_specialComboBase = itemNumber(kSpecialItem, 12);
    m_ultimateComboBase = itemNumber(kUltimateItem, 25);
    m_specialCombo = m_specialComboBase;
    m_ultimateCombo = m_ultimateComboBase;
    m_specialLimitOn = flagSet(kSpecialLimitFlag);
    m_ultimateLimitOn = flagSet(kUltimateLimitFlag);
    m_comboDecayPeriod = 200;
    // The rates do not add up: with both items the 2.0 one wins.
    m_comboRate = m_kari->hasItem(kComboRateItem20) ? 2.0f : m_kari->hasItem(kComboRateItem15) ? 1.5f : 1.0f;
}

// Needs the party, the enemy group and the accepted quest set in the party state. Parts come first
// because the enemy limit draws from m_random, and the backups are taken before the fight can
// change anything.
void Battle2D::init() {
    Logger::print(&g_mainLog, "Battle2D::init");
    m_allies.clear();
    m_enemies.clear();
    // The leader of an earlier battle may be a character that is gone by now.
    m_leader = nullptr;
    m_leaderMember = nullptr;
    // fightFrame uses m_leader without a null check, so a battle cannot go on with an empty party.
    if (m_kari->getParty().empty()) g_message.fatal("Battle2D Mikata 0 error");
    m_frameCount = m_ultimateTimer = m_comboCount = 0;
    m_cutInChara = nullptr;
    m_kari->getEffectRequests().clear();
    if (m_input) m_input->clear();
    m_state = Fighting;
    m_statusMenuOpened = false;
    createParts();
    // retry restores these two copies, so they must hold the state from before the first blow.
    m_kari->backupInventory();
    m_kari->backupParty();
    m_openingShown = false;
    m_escapeCount = 0;
    setUpCombos();
    m_sealedAllies.clear();
    for (Mikata* member : m_kari->getParty()) {
        addMikata(*member);
        // Relies on addMikata having just appended this member's character to m_allies.
        SpineChara* c = m_allies.back();
        Mikata::BattleView& v = member->battleView;
        v.face = "bface_" + member->charaName;
        // Until flag 1100 is set, member 1 uses the face name with a "2" added; the weak face is
        // built from that name and so ends in "2_2".
        if (member->id == 1 && !flagSet(kFirstFaceFlag)) v.face += "2";
        v.weakFace = v.face + "_2";
        v.hpArc.assign(kArcVertices, {});
        v.mpArc.assign(kArcVertices, {});
        v.hpTriangles = v.mpTriangles = 0;
        member->displayHp = member->displayMp = 0;
        // Flag 800 plus the member's id seals that ally for the whole battle; the others start
        // free of ailments.
        if (flagSet(kSealFlagBase + member->id)) {
            m_sealedAllies.push_back(c);
        } else {
            c->status = 0;
        }
    }
    m_cameraX = m_cameraY = 0;
    const EnemyGroup& group = m_kari->getEnemyGroup();
    m_noEscape = group.noEscape != 0;
    m_backgroundName = group.background;
    m_background = std::make_unique<SplitTexture>(m_graphics, group.background, m_stageWidth, m_stageHeight);
    m_cellGrid.assign(std::size_t(m_gridColumns * m_gridRows), 0);
    m_messageText.clear();
    int limit = 99;
    // Quest 15 caps the number of enemies by progress: bounds 1 and 2 without flag 11002, 2 and 3
    // without 11003, 3 and 5 without 11008. Otherwise the cap of 99 remains.
    if (m_kari->getAcceptedQuest() == kLimitQuest) {
        if (!flagSet(11002)) limit = m_random->getRand(2, 1);
        else if (!flagSet(11003)) limit = m_random->getRand(3, 2);
        else if (!flagSet(11008)) limit = m_random->getRand(5, 3);
    }
    m_depthTolerance = 35;
    for (int enemyNo : group.enemies) {
        if (int(m_enemies.size()) >= limit) break;
        addEnemy(enemyNo);
        // One wide enemy doubles the tolerance for the whole battle, but only if it was added
        // before the cap stopped the loop.
        if (enemyNo == kWideEnemy) m_depthTolerance = 70;
    }
    // A formation text in the party state overrides the group's own.
    arrangeEnemies(m_kari->getFormationText().empty() ? group.formation : m_kari->getFormationText());
    m_kari->setInBattle(true);
    m_font = FreeTypeTexture::getInstance(m_graphics, 18, __FILE__, __LINE__, 254, 1, 0xff000000, 0xffffffff);
    // Filled once here so that the first frame's AI already finds the starting positions in the
    // grid.
    fillGrid();
    m_hitCooldown.fill(0);
    if (m_scene) m_scene->showManual(3, -1, false);
    Logger::print(&g_mainLog, "Battle2D::init end");
}

void Battle2D::dispose() {
    // A second call, or one before any init, ends here, which lets retry and the destructor call
    // this freely.
    if (!m_random) return;
    Logger::print(&g_mainLog, "Battle2D::dispose");
    m_sorter.reset();
    m_background.reset();
    m_tamaSheet.reset();
    m_faceSheet.reset();
    m_cutInSheet.reset();
    m_effects.reset();
    m_messageWindow.reset();
    // These effects belong to the party state and would otherwise play on after the battle.
    if (EffectDraw* shared = m_kari->getEffectDraw()) shared->clear();
    // Ally characters can live on after the fight, so the stage limits, the ground line and the AI
    // pointer are undone. This must run before m_allies and m_ai are cleared.
    for (SpineChara* c : m_allies) {
        c->leftLimit = 0;
        c->rightLimit = 999999;
        c->groundY = 0;
        c->positionDirty = true;
        c->ai = nullptr;
        // A character owned by the party state gets its kari pointer set back to that state, since
        // it may outlive this battle.
        if (m_kari->getSpineChara(memberOf(c) ? memberOf(c)->id : 0) == c) c->kari = m_kari;
        if (Mikata* m = memberOf(c)) {
            m->battleView = {};
            // A fallen member leaves the battle with 1 hit point, or with the full value if that
            // is lower.
            if (m->hp < 1) m->hp = std::min(1, m->fullHp());
        }
    }
    m_allies.clear();
    m_leader = nullptr;
    m_leaderMember = nullptr;
    m_ai.clear();
    m_enemies.clear();
    m_enemyCharas.clear();
    m_enemyRecords.clear();
    m_tamas.clear();
    m_popups.clear();
    m_cutInChara = nullptr;
    m_kari->setInBattle(false);
    m_random.reset();
    if (m_font) FreeTypeTexture::releaseInstance(m_font);
    m_font = nullptr;
    m_cellGrid.clear();
    Logger::print(&g_mainLog, "Battle2D::dispose end");
}

void Battle2D::reset() {
    // The stage's pictures went with the device: make them again.
    if (m_background) m_background->reload();
}

// Starts the same battle over. The restore comes after dispose, which itself changes hit points,
// and before init, which takes new backups of what it finds.
void Battle2D::retry() {
    if (g_musicLib && !m_kari->getBattleMusic().empty()) g_musicLib->play("bgm", m_kari->getBattleMusic(), 0, false);
    dispose();
    m_kari->restoreInventory();
    m_kari->restoreParty();
    init();
}

// ---- one frame ----

Battle2D::Controls Battle2D::readControls() {
    Controls in;
    // With no input device the defaults stand: no button down and the mouse far off the screen.
    if (!m_input) return in;
    InputDevice& d = *m_input;
    in.a = d.checkA(), in.b = d.checkB(), in.c = d.checkC(), in.d = d.checkD();
    in.aHeld = d.isKeyListDown(d.getKeyList(LogicalButton::A));
    in.bHeld = d.isKeyListDown(d.getKeyList(LogicalButton::B));
    in.cHeld = d.isCDown(), in.dHeld = d.isDDown();
    in.leftHeld = d.isLeftKeyDown(), in.rightHeld = d.isRightKeyDown(), in.downHeld = d.isDownKeyDown();
    in.upHeld = d.isKeyListDown(d.getKeyList(LogicalButton::UPKEY));
    in.downEdge = d.checkDown();
    in.pageUp = d.checkPageUp(), in.pageDown = d.checkPageDown();
    in.mouseLeft = d.mouseLeft, in.mouseRight = d.mouseRight;
    in.mouseX = d.mouseX, in.mouseY = d.mouseY;
    return in;
}

int Battle2D::update() {
    runFrame(readControls());
    return 0;
}

// Puts m_allies into the party's current order, since the status menu may have changed it.
// Characters whose member has left the party drop out, and the first one left becomes the leader.
void Battle2D::rebuildAllies() {
    std::vector<SpineChara*> rebuilt;
    for (Mikata* m : m_kari->getParty()) {
        for (SpineChara* c : m_allies) {
            if (memberOf(c) == m) rebuilt.push_back(c);
        }
    }
    // With no match the old list stays, because m_leader must not be left without a character.
    if (rebuilt.empty()) return;
    m_allies = rebuilt;
    // Team numbers follow the new order from 1 up; memberOf relies on them staying below
    // kAllyTeams.
    for (std::size_t i = 0; i < m_allies.size(); ++i) m_allies[i]->team = int(i) + 1;
    m_leader = m_allies.front();
    m_leaderMember = memberOf(m_leader);
}

void Battle2D::serveEffectRequests() {
    for (const Kari::EffectRequest& r : m_kari->getEffectRequests()) {
        for (SpineChara* c : m_allies) {
            const Mikata* m = memberOf(c);
            if (!m || m->id != r.adventurerId) continue;
            // Height is negative in the air, so adding it to the ground line follows a jump; the
            // effect starts 32 above that point.
            m_effects->start(c->x, c->groundY + c->height - 32, r.kind);
            if (r.kind == kRevivalEffect) {
                // A revived ally drops whatever it was doing and chooses afresh. The null check
                // covers a character without an AI.
                if (AIExec* ai = aiOf(c)) ai->state = AIExec::Choose;
            }
        }
    }
    m_kari->getEffectRequests().clear();
}

void Battle2D::runFrame(const Controls& in) {
    if (!m_random) return;
    m_controls = in;
    // Set by openStatusMenu, so this is the first battle frame after the menu was asked for.
    if (m_statusMenuOpened) {
        m_statusMenuOpened = false;
        rebuildAllies();
    }
    // A combo ends after 100 frames without a new hit: with the last at frame 300, it ends at 400.
    if (m_comboCount != 0 && m_frameCount >= m_lastComboFrame + kComboEndFrames) endCombo();
    if (EffectDraw* shared = m_kari->getEffectDraw()) shared->update();
    serveEffectRequests();
    agePopups();
    m_effects->update();
    // The fight stands still during a cut-in, while the effects and popups above keep moving.
    if (m_cutInChara) {
        updateCutIn();
        return;
    }
    // Buttons count on release here, and each release moves one step: from Won the first gives the
    // rewards, a later one leaves.
    const bool confirm = in.a == BUTTON_RELEASED || in.b == BUTTON_RELEASED || in.c == BUTTON_RELEASED ||
                         in.mouseLeft == BUTTON_RELEASED;
    switch (m_state) {
        case Won:
            if (confirm) {
                m_state = RewardsShown;
                giveRewards();
            }
            return;
        case RewardsShown:
            if (confirm) leave(true);
            return;
        case Lost:
            if (confirm) leave(false);
            return;
        case Escaped:
            if (confirm) {
                m_kari->setEscaped(true);
                if (m_scene) m_scene->popScenePart();
            }
            return;
        default:
            fightFrame(in);
    }
}

// The scripts text holds two names split by a comma, the first for victory and the second for
// defeat. An empty victory name just returns to the scene below; an empty or absent defeat name
// starts the battle again.
void Battle2D::leave(bool won) {
    stopSounds();
    const std::vector<std::string> scripts = splitString(m_kari->getBattleScripts(), ',');
    if (won) {
        Logger::print(&g_mainLog, "item end");
        if (m_scene) m_scene->popScenePart();
        m_state = Fighting;
        if (!m_kari->getBattleScripts().empty() && !scripts.empty() && !scripts[0].empty() && m_scene)
            m_scene->startScript(scripts[0].c_str(), 1);
        return;
    }
    if (scripts.size() < 2 || scripts[1].empty()) {
        retry();
        return;
    }
    if (m_scene) {
        // The battle is popped before the script starts, as on the winning side.
        m_scene->popScenePart();
        m_scene->startScript(scripts[1].c_str(), 1);
    }
}

void Battle2D::openStatusMenu() {
    m_statusMenuOpened = true;
    if (m_scene) m_scene->changeSubPart("statuspart");
}

void Battle2D::fightFrame(const Controls& in) {
    m_cutInStarted = false;
    // Set again every frame, so a cure that clears the status does not lift this seal.
    for (SpineChara* c : m_sealedAllies) c->status |= Seal;
    followCamera();
    m_leader->hitThisFrame = false;
    if (m_leaderMember->hp < 1 || m_leader->state == SpineChara::Fainted) {
        // The status menu can still be opened while the leader is down; otherwise the body sinks
        // to the ground.
        if (in.pageUp == BUTTON_RELEASED || in.pageDown == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
            openStatusMenu();
        } else {
            comeDown(m_leader);
        }
    } else {
        controlLeader(m_leader, in);
        checkMelee(m_leader, m_enemies);
    }
    // The mask picks one frame in 256: allies suffer at 100, 356 and 612, enemies further down at
    // 0, 256 and 512.
    if ((m_frameCount & 0xff) == 100 && (m_leader->status & Poison)) poison(m_leader, 40);
    bool allDown = m_leader->state == SpineChara::Fainted;
    for (std::size_t i = 1; i < m_allies.size(); ++i) {
        SpineChara* c = m_allies[i];
        c->hitThisFrame = false;
        if ((m_frameCount & 0xff) == 100 && (c->status & Poison)) poison(c, 50);
        if (c->state == SpineChara::Fainted) {
            comeDown(c);
        } else {
            allDown = false;
            runAI(c, m_enemies);
            checkMelee(c, m_enemies);
        }
    }
    // Defeat needs every ally in the Fainted state; a leader at 0 hit points who has not reached
    // it yet holds it off.
    if (allDown) {
        m_state = Lost;
        stopSounds();
        playSe("ME02gameover.ogg");
    }
    // When a cut-in began during the allies' turns, the frame stops here: enemies, projectiles and
    // the frame counter wait.
    if (m_cutInStarted) return;
    bool going = false;
    for (SpineChara* c : m_enemies) {
        c->hitThisFrame = false;
        if ((m_frameCount & 0xff) == 0 && (c->status & Poison)) poison(c, 50);
        // A dead enemy still counts until it has faded out, so victory waits for the last one to
        // vanish.
        if (c->state != SpineChara::Dead || c->fade > 0) going = true;
        if (c->state != SpineChara::Dead) {
            runAI(c, m_allies);
            checkMelee(c, m_allies);
        }
    }
    // The state test lets a defeat from this same frame stand, even if the last enemy is gone too.
    if (!going && m_state == Fighting) {
        m_state = Won;
        Logger::print(&g_mainLog, "Battle2D: won");
        stopSounds();
        playSe("ME01fanfare.ogg");
        playVictoryLine();
    }
    for (std::size_t i = 0; i < m_tamas.size();) {
        Tama* t = m_tamas[i].get();
        // A projectile whose update returns true is removed without a hit test. After an erase the
        // next one slides into place i, so the index stays.
        if (t->update() || checkTamaHit(t)) {
            m_tamas.erase(m_tamas.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    // Everyone may have moved since the last fill, so the grid is refreshed before the characters
    // are pushed apart.
    fillGrid();
    for (int& n : m_hitCooldown) n = n > 0 ? n - 1 : n;
    for (SpineChara* c : m_allies) {
        if (c->state != SpineChara::Fainted) pushApart(c, m_enemies);
    }
    for (SpineChara* c : m_enemies) {
        if (c->state != SpineChara::Dead) pushApart(c, m_allies);
    }
    runCharacters();
    ++m_ultimateTimer;
    ++m_frameCount;
    decayCombos();
}

// Keeps the leader between 320 and 960 on screen, moving in whole steps of 8. With the camera at
// 200 and the leader at 500 the gap is 20, so the camera goes to 184. On the 1536 wide stage it
// stays between 0 and 256.
void Battle2D::followCamera() {
    const int x = m_leader->x;
    if (x <= m_cameraX + 320) m_cameraX = std::max(0, m_cameraX - (m_cameraX + 320 - x) / 8 * 8);
    if (x >= m_cameraX + 960) {
        m_cameraX += (x - m_cameraX - 960) / 8 * 8;
        if (m_cameraX + 1280 >= m_stageWidth) m_cameraX = m_stageWidth - 1280;
    }
}

// Takes the full hit points divided by divisor, at least 1, but leaves at least 1. A full value of
// 230 with divisor 50 loses 4, so a larger divisor is milder.
void Battle2D::poison(SpineChara* c, int divisor) {
    int damage;
    if (Mikata* m = memberOf(c)) {
        damage = std::max(1, m->fullHp() / divisor);
        m->hp = std::max(1, m->hp - damage);
    } else if (Enemy* e = enemyOf(c)) {
        damage = std::max(1, e->maxHp / divisor);
        e->hp = std::max(1, e->hp - damage);
    } else {
        return;
    }
    // Stage position less camera offset gives the popup its place on screen.
    addPopup(c->x - m_cameraX, c->groundY - m_cameraY, damage, 0);
}

// Lets a fallen character sink once its jump timer has run out, by 4 a frame and never below the
// ground at 0: a height of -10 becomes -6, -2, then 0.
void Battle2D::comeDown(SpineChara* c) {
    if (c->jumpTimer != 0) {
        --c->jumpTimer;
    } else if (c->height < 0) {
        c->setPosition(float(c->x), float(std::min(0, c->height + 4)));
    }
}

// Starts at a random ally and goes round the list once, so that one who is fainted or has no
// victory voice is passed over for the next.
void Battle2D::playVictoryLine() {
    if (m_allies.empty()) return;
    const int n = int(m_allies.size());
    const int start = m_random->getRand(n - 1, 0);
    for (int k = 0; k < n; ++k) {
        SpineChara* c = m_allies[std::size_t((start + k) % n)];
        const Mikata* m = memberOf(c);
        if (c->state == SpineChara::Fainted || !m || m->winVoices.empty()) continue;
        const int episode = g_flagValue ? g_flagValue->getInt(Kari::kEpisodeValue) : 0;
        // Below episode 4 only the first voice is used; from then on any of them may be drawn.
        const std::size_t pick = episode < 4 ? 0 : std::size_t(m_random->getRand(int(m->winVoices.size()) - 1, 0));
        std::string name = m->charaName == "linsya" ? "rinsya" : m->charaName;
        playVoice(name, m->winVoices[pick] + ".wav");
        return;
    }
}

void Battle2D::startAction(SpineChara* c, int number, int skillId) {
    c->setAction(getAction(c->sectionName, number), skillId);
}

// update returns the number of the action to start next, or 0 for none. Fainted or dead characters
// still get their update, but no new action; an enemy that has faded out gets neither.
void Battle2D::runCharacters() {
    for (SpineChara* c : m_allies) {
        const int action = c->update(m_cameraX, m_cameraY);
        if (action != 0 && c->state != SpineChara::Fainted) startAction(c, action, -1);
    }
    for (SpineChara* c : m_enemies) {
        if (c->state == SpineChara::Dead && c->fade <= 0) continue;
        const int action = c->update(m_cameraX, m_cameraY);
        if (action != 0 && c->state != SpineChara::Dead) startAction(c, action, -1);
    }
}

// Lowers the needed combo counts by 1 every 200 frames down to half the base: 12 falls to 6 after
// 1200 frames, 25 to 12 after 2600.
void Battle2D::decayCombos() {
    if (m_specialLimitOn)
        m_specialCombo = std::max(m_specialComboBase - m_frameCount / m_comboDecayPeriod, m_specialComboBase / 2);
    if (m_ultimateLimitOn)
        m_ultimateCombo = std::max(m_ultimateComboBase - m_frameCount / m_comboDecayPeriod, m_ultimateComboBase / 2);
}

// ---- lookups ----

bool Battle2D::isAlly(const SpineChara* c) const { return c->team < kAllyTeams; }

bool Battle2D::isDown(const SpineChara* c) { return c->state == SpineChara::Fainted || c->state == SpineChara::Dead; }

AIExec* Battle2D::aiOf(const SpineChara* c) const {
    const auto found = m_ai.find(c);
    return found == m_ai.end() ? nullptr : found->second.get();
}

// The team number alone tells what the member pointer refers to, so a wrong team would cast it to
// the wrong type. Null is accepted and gives null.
Mikata* Battle2D::memberOf(const SpineChara* c) const {
    return c && isAlly(c) ? static_cast<Mikata*>(c->member) : nullptr;
}

Enemy* Battle2D::enemyOf(const SpineChara* c) const {
    return c && !isAlly(c) ? static_cast<Enemy*>(c->member) : nullptr;
}
