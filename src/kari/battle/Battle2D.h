/*
 * Splits the battle's life in two: the constructor makes what lasts, while init and dispose
 * bracket a single fight. The scene drives it through update, and characters call back through the
 * OuterSpineChara methods for actions, effects and sounds. The hit, AI, skill and display methods
 * all work on the plain pointers in m_allies and m_enemies, whose objects are owned elsewhere. A
 * character's team number decides which side it is on and whether its record is a Mikata or an
 * Enemy.
 */
#pragma once
// The real-time side-view battle: a scene part that builds the party and the
// pending enemy group on a 1536 x 720 stage, runs the fight frame by frame
// (the leader under the player's buttons, everyone else under an AI, hits,
// projectiles, ailments, the camera), decides victory, defeat and escape,
// hands out the rewards and pops itself.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "kari/Action.h"
#include "kari/OuterSpineChara.h"
#include "kari/battle/AIExec.h"
#include "kari/battle/Tama.h"
#include "platform/gfx/Types.h"

class DirectGraphic;
class Enemy;
class EffectDraw;
class FreeTypeTexture;
class ImageLayer;
class InputDevice;
class Kari;
class MersenneTwister;
class Mikata;
class SceneBase;
class Skill;
class SplitTexture;
class SpineChara;
class SpriteSortItem;
class SpriteSorter;
class TexturePacker;
class WindowImageDraw;

class Battle2D : public ScenePart, public OuterSpineChara {
public:
    // Only Fighting runs fightFrame. Won becomes RewardsShown on a button release, and a further
    // release leaves; Lost and Escaped leave on the first.
    enum BattleState : int { Fighting = 0, Won = 1, Lost = 2, RewardsShown = 3, Escaped = 4 };
    // Bits of SpineChara::status, which may be set together, so they are tested with a mask.
    enum StatusBit : int { Poison = 1, Paralysis = 2, Seal = 4 };
    enum class Side { Allies, Enemies };
    static constexpr int kStageWidth = 1536, kStageHeight = 720;
    static constexpr int kGroundTop = 390, kGroundBottom = 540;
    static constexpr int kCell = 16;
    static constexpr int kGridRows = 10;
    // Length of m_slotCell and m_hitCooldown; an index must be checked against it, as the two
    // accessors do.
    static constexpr int kSlots = 50;
    static constexpr int kFirstEnemySlot = 10;
    // Teams below this are allies. It is taken from Tama so that projectiles and characters draw
    // the same line.
    static constexpr int kAllyTeams = Tama::kAllyTeams;
    static constexpr int kArcSegments = 20;
    // A strip of 20 segments has 21 edges of two points each, hence 42.
    static constexpr int kArcVertices = 42;
    static constexpr int kComboEndFrames = 100;
    static constexpr int kMaxCombo = 99;
    // Used unless the party owns the item that sets another number.
    static constexpr int kDefaultEscapeFrames = 200;

    // The buttons of one frame, read from the input device (or written by a test).
    struct Controls {
        int a = 0, b = 0, c = 0, d = 0;  // edge states: 1 released, 2 pressed this frame
        bool aHeld = false, bHeld = false, cHeld = false, dHeld = false;
        bool leftHeld = false, rightHeld = false, upHeld = false, downHeld = false;
        int downEdge = 0;  // the down key's repeat state, for the back-step out of a guard
        int pageUp = 0, pageDown = 0;
        int mouseLeft = 0, mouseRight = 0;  // button states
        int mouseX = -9999, mouseY = -9999;
    };
    // A rising number on screen.
    struct Popup {
        int x = 0, y = 0;
        int value = 0;
        int font = 0;
        int age = 0;
        uint32_t color = 0xFFFFFFFF;
    };
    // Where a character stood before a special move moved it.
    struct Snapshot {
        // Not owned, so a snapshot must not be used after its character is gone.
        SpineChara* chara = nullptr;
        float x = 0, height = 0, groundY = 0;
        int jumpTimer = 0;
        bool facingLeft = false;
    };

    Battle2D(SceneBase* scene, InputDevice* input, Kari* kari, DirectGraphic& graphics, ImageLayer& images);
    // Defined in the source file because the unique_ptr members need their forward-declared types
    // complete to delete them.
    ~Battle2D() override;
    Battle2D(const Battle2D&) = delete;
    Battle2D& operator=(const Battle2D&) = delete;

    // ScenePart.
    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;
    void reset() override;

    // OuterSpineChara, for the characters the battle runs.
    const Action* getAction(const std::string& section, int number) override;
    void startEffect(int effect, int x, int y) override;
    void playVoice(const std::string& section, const std::string& voice) override;
    void playSound(const std::string& name) override;

    // One frame with the given buttons (update reads them from the input device).
    void runFrame(const Controls& controls);
    // Throws away the current fight and begins it again with the inventory and party saved at its
    // start.
    void retry();
    // The seed of the battle's random numbers at the next init (0: the clock).
    void setSeed(uint32_t seed) { m_seed = seed; }

    // ----- damage and rewards
    bool calcDamage(SpineChara* attacker, int percent, bool magical, SpineChara* target);
    void endCombo();
    void giveRewards();
    int isBlocked(SpineChara* c, int dx, int dy, const std::vector<SpineChara*>& opponents) const;
    // The damage rule without a character: base, spread, defence, guard, at least 1.
    static int damageFor(int percent, int attack, int defence, bool guarding, MersenneTwister& random);

    // ----- controls and hits
    void controlLeader(SpineChara* leader, const Controls& in);
    void checkMelee(SpineChara* attacker, const std::vector<SpineChara*>& opponents);
    // True makes fightFrame remove the projectile.
    bool checkTamaHit(Tama* tama);
    void pushApart(SpineChara* c, const std::vector<SpineChara*>& opponents);

    // ----- AI and placement
    void runAI(SpineChara* c, const std::vector<SpineChara*>& opponents);
    bool moveAI(SpineChara* c, int dx, int dy);
    void planAttack(int slot, SpineChara* c, AIExec& ai, int targetSlot, SpineChara* target, Side own, int far,
                    int near);
    void fillGrid();
    void addMikata(Mikata& member);
    void addEnemy(int enemyNo);
    void arrangeEnemies(const std::string& code);
    // The cell a goal lands in; -1 when it lies outside the grid.
    static int goalCell(int targetCell, int offset, int cells) {
        // With 97 cells, target 95 and offset 3 give 98, which is outside and so -1.
        const int cell = targetCell + offset;
        return cell < 0 || cell >= cells ? -1 : cell;
    }

    // ----- skills
    bool useSkill(SpineChara* c, int skillId);
    bool runSkill(SpineChara* c, const std::vector<SpineChara*>& opponents);
    void serveSpawnRequests(SpineChara* c);

    // ----- special moves
    void startCutIn(SpineChara* performer, const Skill* skill);
    void updateCutIn();
    void endCutIn();

    // ----- display
    void addPopup(int x, int y, int value, int font);
    void agePopups();
    // Fills the strip of an arc gauge; returns its triangle count.
    static int buildArc(int value, int maximum, int cx, int outer, int inner, const std::array<uint32_t, 20>& ramp,
                        std::vector<gfx::Vertex3D>& out);
    // One colour for each of the 20 arc segments, from three given ones.
    static std::array<uint32_t, 20> makeRamp(uint32_t start, uint32_t middle, uint32_t end);
    // Mind the order of the last two parameters: the end value comes before the start value.
    static double easeInOutExpo(double t, double duration, double end, double start);
    static float depthScale(int groundY) { return float((groundY + 6) * 0.25 / 390.0 + 1.0); }
    // The enemies, the allies with the leader last, and the projectiles, by ascending depth.
    std::vector<SpriteSortItem*> sortedItems() const;

    // ----- what the tests and the display read
    int getState() const { return m_state; }
    const std::vector<SpineChara*>& getAllies() const { return m_allies; }
    const std::vector<SpineChara*>& getEnemies() const { return m_enemies; }
    // Hands out the list itself, so what a caller adds or removes takes part in the next frame.
    std::vector<std::unique_ptr<Tama>>& getTamas() { return m_tamas; }
    const std::vector<Popup>& getPopups() const { return m_popups; }
    const std::string& getMessageText() const { return m_messageText; }
    SpineChara* getLeader() const { return m_leader; }
    // Null for a character with no AI, so callers must check.
    AIExec* aiOf(const SpineChara* c) const;
    // Null for an enemy or a null pointer; enemyOf is its counterpart, null for an ally.
    Mikata* memberOf(const SpineChara* c) const;
    Enemy* enemyOf(const SpineChara* c) const;
    int getComboCount() const { return m_comboCount; }
    void setComboCount(int n) { m_comboCount = n; }
    float getComboRate() const { return m_comboRate; }
    int getFrameCount() const { return m_frameCount; }
    int getCameraX() const { return m_cameraX; }
    int getEscapeCount() const { return m_escapeCount; }
    int getEscapeFrames() const { return m_escapeFrames; }
    int getSpecialCombo() const { return m_specialCombo; }
    int getUltimateCombo() const { return m_ultimateCombo; }
    int getDepthTolerance() const { return m_depthTolerance; }
    // A slot out of range reads as no cooldown.
    int hitCooldownOf(int slot) const { return slot >= 0 && slot < kSlots ? m_hitCooldown[slot] : 0; }
    const std::vector<int>& getCellGrid() const { return m_cellGrid; }
    // A slot out of range reads as -1, the same value goalCell gives for no cell.
    int slotCellOf(int slot) const { return slot >= 0 && slot < kSlots ? m_slotCell[slot] : -1; }
    SpineChara* getCutInChara() const { return m_cutInChara; }
    int getCutInFrame() const { return m_cutInFrame; }
    EffectDraw* getEffects() const { return m_effects.get(); }
    MersenneTwister* getRandom() const { return m_random.get(); }
    bool isAlly(const SpineChara* c) const;
    static bool isDown(const SpineChara* c);

private:
    // Life cycle.
    void createParts();
    void setUpCombos();
    void fightFrame(const Controls& in);
    void followCamera();
    void poison(SpineChara* c, int divisor);
    void comeDown(SpineChara* c);
    void checkOutcome();
    void playVictoryLine();
    void runCharacters();
    void decayCombos();
    void serveEffectRequests();
    void rebuildAllies();
    void leave(bool won);
    void startAction(SpineChara* c, int number, int skillId);
    void openStatusMenu();
    // Reads the edge states through the device's check calls once a frame; everything after works
    // from the returned copy.
    Controls readControls();

    // Controls.
    void walkLeader(SpineChara* leader, int left, int right);
    void escapeTest();
    void useSlotSkill(Mikata* m, int slot, bool clearInput);
    void inflict(SpineChara* target, int bits, int chance);
    void comboHit(bool byAlly);

    // AI.
    void rangeStep(SpineChara* c);
    void chooseAction(SpineChara* c, AIExec& ai, SpineChara* target);
    void approach(SpineChara* c, AIExec& ai, SpineChara* target, int distance, float s);
    void planFromState(SpineChara* c, AIExec& ai);
    void walkToGoal(SpineChara* c, AIExec& ai);
    void castSupport(SpineChara* c, AIExec& ai, int low, int high);
    std::vector<const Skill*> supportSkills(SpineChara* c, int low, int high) const;
    SpineChara* nearestOpponent(SpineChara* c, const std::vector<SpineChara*>& opponents) const;
    bool combosAllow(const Skill& s) const;
    int reachOf(SpineChara* c) const;

    // Skills.
    void castAttack(SpineChara* c, SpineChara* target, const std::vector<SpineChara*>& living);
    void heal(SpineChara* c, bool all, int power);
    void cure(SpineChara* c, bool all);
    void revive(SpineChara* c, bool all, int power);
    void addTama(std::unique_ptr<Tama> t, const Skill* s);
    void aimPoint(const SpineChara* c, int& x, int& height) const;
    // Returns the list itself and not a copy, so changes through it alter the battle's own side.
    std::vector<SpineChara*>& sideOf(SpineChara* c) { return isAlly(c) ? m_allies : m_enemies; }

    // Special moves.
    Snapshot snapshot(SpineChara* c) const;
    void restore(const Snapshot& s);
    void placeForShow(SpineChara* c, int x, bool left);
    void throwPassedEnemies(SpineChara* performer);
    void logFall(const Enemy& fallen) const;
    void hitAllForShow(const std::vector<SpineChara*>& targets, int power, bool magical, int knockBack);

    // Display.
    void drawCharacters();
    void drawShadow(SpineChara* c);
    void drawParty();
    void drawArc(Mikata& m, int value, int maximum, int cx, bool hp);
    void drawStatusLines();
    void drawCombo();
    void drawKeyAssist();
    void drawEnemyList();
    void drawCutInFrames();
    void drawCutInBanner();
    std::string keyName(int button) const;

    // May be null, as may m_input: calls through either are guarded. m_kari is used without a
    // check and must outlive the battle.
    SceneBase* m_scene;
    InputDevice* m_input;
    Kari* m_kari;
    DirectGraphic& m_graphics;
    ImageLayer& m_images;
    ActionList m_actions;
    // Kept across init and retry, so a nonzero seed gives every retry the same random sequence.
    uint32_t m_seed = 0;
    // Null outside a battle; runFrame and dispose test it for that.
    std::unique_ptr<MersenneTwister> m_random;
    // A shared instance from FreeTypeTexture, given back with releaseInstance and not deleted.
    FreeTypeTexture* m_font = nullptr;
    std::unique_ptr<TexturePacker> m_tamaSheet;
    std::unique_ptr<TexturePacker> m_faceSheet;
    std::unique_ptr<EffectDraw> m_effects;
    std::unique_ptr<WindowImageDraw> m_messageWindow;
    std::string m_messageText;
    int m_frameCount = 0;
    int m_ultimateTimer = 0;
    int m_comboDecayPeriod = 200;
    std::unique_ptr<SplitTexture> m_background;
    std::string m_backgroundName;
    // Points to a character in m_allies, and to nothing between battles.
    SpineChara* m_leader = nullptr;
    // The record of m_leader, kept to save the lookup; the two must change together.
    Mikata* m_leaderMember = nullptr;
    // Makes the next runFrame rebuild the allies from the party before anything else moves.
    bool m_statusMenuOpened = false;
    std::vector<SpineChara*> m_enemies;
    // Owns the enemies' characters, while m_enemies only lists them; dispose therefore clears that
    // list first.
    std::vector<std::unique_ptr<SpineChara>> m_enemyCharas;
    // Outlives m_enemyCharas in dispose, since the characters hold pointers to their records.
    std::vector<std::unique_ptr<Enemy>> m_enemyRecords;
    // In party order with the leader first. The characters belong to the party state or to
    // m_allyCharas.
    std::vector<SpineChara*> m_allies;
    // Characters of members the party state has none for (it makes them only with a device).
    std::map<int, std::unique_ptr<SpineChara>> m_allyCharas;
    // Keyed by character address. dispose clears each ally's ai pointer before emptying this map.
    std::map<const SpineChara*, std::unique_ptr<AIExec>> m_ai;
    std::vector<std::unique_ptr<Tama>> m_tamas;
    std::unique_ptr<SpriteSorter> m_sorter;
    // Stage position of the screen's top left corner, subtracted to turn stage coordinates into
    // screen ones.
    int m_cameraX = 0, m_cameraY = 0;
    int m_stageWidth = kStageWidth, m_stageHeight = kStageHeight;
    // One number per cell, 97 by 10 or 970 in all; empty outside a battle.
    std::vector<int> m_cellGrid;
    // 1536 / 16 is 96, and the extra column gives x = 1536 itself a cell.
    int m_gridColumns = kStageWidth / kCell + 1, m_gridRows = kGridRows;
    std::array<int, kSlots> m_slotCell{};
    // Counts down by one per full fight frame and stops at 0, so it also stands still during a
    // cut-in.
    std::array<int, kSlots> m_hitCooldown{};
    int m_state = Fighting;
    std::vector<Popup> m_popups;
    bool m_openingShown = false;
    int m_escapeCount = 0, m_escapeFrames = kDefaultEscapeFrames;
    // The frame of the last hit is compared with m_frameCount to tell when the combo has run out.
    int m_comboCount = 0, m_lastComboFrame = 0;
    // Not null while a cut-in runs, which is what makes runFrame hold the fight.
    SpineChara* m_cutInChara = nullptr;
    const Skill* m_cutInSkill = nullptr;
    int m_cutInFrame = 0;
    std::unique_ptr<TexturePacker> m_cutInSheet;
    int m_savedCameraX = 0, m_savedCameraY = 0;
    Snapshot m_performerSnapshot;
    std::map<SpineChara*, Snapshot> m_snapshots;
    // Cleared at the start of each fight frame and read after the allies' turns, to cut that frame
    // short.
    bool m_cutInStarted = false;
    // Starting values from the items; the two below are the current needs and are worked out from
    // these again each frame while their limit flag is on.
    int m_specialComboBase = 12, m_ultimateComboBase = 25;
    int m_specialCombo = 12, m_ultimateCombo = 25;
    bool m_specialLimitOn = false, m_ultimateLimitOn = false;
    float m_comboRate = 1.0f;
    // Allies sealed by a flag for the whole battle, as opposed to those who catch the ailment in
    // the fight.
    std::vector<SpineChara*> m_sealedAllies;
    // Set by init: 35, or 70 when an enemy with number 103 takes part.
    int m_depthTolerance = 35;
    bool m_noEscape = false;
    // Handle of an image that stays loaded between battles; a negative value means there is none
    // to remove.
    int m_whiteImage = -1;
    std::array<uint32_t, 20> m_hpRamp{}, m_mpRamp{};
    // The buttons of the current frame, stored by runFrame for methods that do not receive them as
    // a parameter.
    Controls m_controls;
};
