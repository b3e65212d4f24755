#pragma once
// The animated character of the party, the dungeon and the battle: one or more
// skeletons described by "spine.ini", the animation machinery (play, loop, lock,
// mix), position, facing and colour, movement, jumps, map collision, guard,
// damage, actions, three hit rectangles and a 29-byte save record.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Area.h"
#include "kari/Action.h"
#include "kari/SpineSkeletonAnimation.h"
#include "kari/battle/SpriteSortItem.h"

class BinaryReader;
class BinaryWriter;
class DirectGraphic;
class ImageLayer;
class OuterSpineChara;
class TextProperty;

// In battle it is drawn among the projectiles by its depth on the ground band.
class SpineChara : public SpriteSortItem, public spine::SEL_AnimationStateEventListener {
public:
    enum State : int { Free = 0, Backstep = 2, Guard = 3, Damage = 5, Acting = 8, Fainted = 9, Dead = 10 };
    enum EventType : int { EventStart = 0, EventEnd = 1, EventComplete = 2, EventUser = 3 };
    static constexpr int kAbsent = 999999;  // x of an absent rectangle
    static constexpr int kTile = 32;
    static constexpr int kSmallJump = 22, kHighJump = 50, kBackstepFrames = 50;
    static constexpr int kSaveRecordSize = 29;

    struct ShotRequest {
        int target = 0;
        int y = 0;
        int x = 0;
        int kind = 0;
    };
    struct TrailPoint {
        int x = 0;
        int y = 0;
    };

    // kari: the party state, or a stand-in that answers the same questions.
    SpineChara(DirectGraphic& graphics, ImageLayer& images, OuterSpineChara* kari, const std::string& name, int skin);
    ~SpineChara() override;
    SpineChara(const SpineChara&) = delete;
    SpineChara& operator=(const SpineChara&) = delete;

    // Drops the shared "spine.ini" so that the next character reads it again.
    static void forgetSettings();

    // SpriteSortItem: characters sort by the ground y their feet stand on.
    int getSortKey() const override { return groundY; }
    int getKind() const override { return Character; }

    int update(int cameraX, int cameraY);
    void draw(int cameraX, int cameraY);
    bool setAnimation(const std::string& name, bool loop, bool lock);
    void mixAnimation(const std::string& from, const std::string& to, float seconds);
    void setWait(int unused);
    void playWalk();
    void playRun();
    void setFacing(bool left);
    bool isFacingLeft() const { return (facing != 0) != (defaultFlip != 0); }
    void setPosition(float newX, float newHeight);
    void place(int newX, int newHeight, int camX, int camY);
    void setScale(float value);
    void setColor(uint32_t argb);
    uint32_t getColor() const;
    void calcBodyBox();
    void calcAttackBox();
    void calcHurtBox();
    void onAnimationStateEvent(spine::SkeletonAnimation* skeleton, int track, int type, const skel::Event* event,
                               int loopCount) override;
    void loadData(BinaryReader& reader);
    void saveData(BinaryWriter& writer) const;

    // ----- movement
    int walkLeft(int speed, bool animate, bool dash, bool keepFacing);
    int walkRight(int speed, bool animate, bool dash, bool keepFacing);
    void stepForward(int speed);
    void stepBack(int speed);
    void jump();
    void highJump();
    void getArcHeight(int& out, float arcScale) const;
    void backstep();
    void continueBackstep();
    void guard(bool on);
    void dropThrough(int step);
    void checkMap(bool forceGround);

    // ----- actions and hits
    void setAction(const Action* newAction, int target);
    void resetAction();
    int updateAction();
    void startAttack(int number);
    void nextCombo();
    void jumpAttack();
    void castSkill(int kind, int id);
    void applyMotion(const MotionList& list);
    void fireTriggers(char letter, int target);
    void damage(const MotionList& knockBack);
    void faint();

    spine::SkeletonAnimation* getCurrent() const { return current; }
    const std::vector<spine::SkeletonAnimation*>& getSkeletons() const { return skeletons; }

    int moveSpeed = 1;
    int depthSpeed = 1;
    int team = 0;
    OuterSpineChara* kari;
    std::string sectionName;
    std::string charaName;
    float scale = 1.0f;
    float speed = 1.0f;
    bool loop = false;
    int lastEventType = 0;
    std::string waitAnimation, runAnimation, walkAnimation, jumpAnimation, backstepAnimation, landAnimation,
        damageAnimation, jumpAttackAnimation, jumpAttack2Animation, guardAnimation, useItemAnimation, faintAnimation;
    int x = 0;
    int height = 0;
    int groundY = 0;
    int rightLimit = 99999, leftLimit = 0, topLimit = 0, bottomLimit = 0;
    std::string currentAnimation;
    std::string pendingAnimation;
    int state = Free;
    Area bodyBox{kAbsent, 0, 0, 0}, attackBox{kAbsent, 0, 0, 0}, hurtBox{kAbsent, 0, 0, 0};
    std::vector<ShotRequest> shotRequests;
    int attackMax = 1;
    int combo = 0;
    int damageDuration = 0, damageCounter = 0;
    bool positionDirty = false;
    const Action* action = nullptr;
    int actionTarget = 0;
    int actionFrame = 0;
    bool playing = false;
    bool hitThisFrame = false;
    bool jumpAttacked = false;
    bool idle = false;
    bool locked = false;
    int leftRun = 0, rightRun = 0;
    bool facing = false;
    bool defaultFlip = false;
    int jumpTimer = 0;
    int backstepTimer = 0;
    const uint8_t* grid = nullptr;
    int gridWidth = 0, gridHeight = 0;
    int widthTiles = 0, heightTiles = 0;
    int blockedLeft = 0, blockedRight = 0, ceiling = 0, groundKind = 1;
    int mapSpare1 = 0, mapSpare2 = 0;  // reset by the map check, set by nothing
    void* member = nullptr;            // the party member or enemy record this character stands for
    void* ai = nullptr;                // the battle's AI state
    int skillStep = 0, skillKind = 0, skillId = 0;
    bool trailOn = false;
    int trailTick = 0;
    int trailLength = 0;
    std::list<TrailPoint> trail;
    float fade = 1.0f;
    int cameraX = 0, cameraY = 0;
    int status = 0;

private:
    static TextProperty& settings();
    spine::SkeletonAnimation* makeSkeleton(const std::string& base, const std::string& pageDigit);
    void readSettings(const std::string& pageDigit, int skin);
    void placeSkeletons(int camX, int camY);
    void drawTrail();
    void drawGlow();
    void clearTrail();
    void moveRight(int value);
    void moveLeft(int value);
    int cellAt(int col, int row) const;
    const Action* lookUpAction(int number) const;

    DirectGraphic& m_graphics;
    ImageLayer& m_images;
    spine::SkeletonAnimation* current = nullptr;
    spine::SkeletonAnimation* defaultSkeleton = nullptr;
    std::map<std::string, spine::SkeletonAnimation*> skeletonByAnimation;
    std::vector<spine::SkeletonAnimation*> skeletons;
};
