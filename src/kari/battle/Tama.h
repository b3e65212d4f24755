#pragma once
// A projectile of the battle (or an effect object that hits): its position in
// stage coordinates (x, height above the ground, depth on the ground band),
// its motion, its hit box in screen pixels and what its hit does. The kinds
// derive from it; the battle moves, hit-tests, draws and deletes them.
#include <cstdint>
#include <set>
#include <string>

#include "core/Area.h"
#include "kari/battle/SpriteSortItem.h"

class SpineChara;
class TexturePacker;
struct SpriteFrame;

class Tama : public SpriteSortItem {
public:
    static constexpr int kAllyTeams = 6;  // team numbers below this are the party's
    static constexpr uint32_t kWhite = 0xFFFFFFFF;
    static constexpr uint32_t kShadowColor = 0xFF000000;
    static constexpr int kGroundTop = 390, kGroundBottom = 540;

    Tama() = default;
    ~Tama() override = default;
    Tama(const Tama&) = delete;
    Tama& operator=(const Tama&) = delete;

    int getSortKey() const override { return static_cast<int>(depth); }
    int getKind() const override { return Projectile; }
    virtual bool isTama() const { return true; }
    virtual Area getArea() const { return box; }
    // One frame of motion; true when the projectile has finished.
    virtual bool update() = 0;
    virtual void draw(int cameraX, int cameraY, float scale) = 0;

    // The common set-up of every kind: start and target, and a velocity of
    // param pixels a frame along the straight line between them.
    void init(TexturePacker* sheet, const std::string& sprite, int sx, int sh, int sd, int tx, int th, int td,
              int param);
    // Sets the owner and the side it hits from the owner's team number.
    void setOwner(SpineChara* owner);
    bool isInHitSet(const SpineChara* c) const { return hitSet.count(c) != 0; }

    TexturePacker* sheet = nullptr;
    std::string spriteName;
    int frame = 0;
    int param = 0;
    int startX = 0, startHeight = 0, startDepth = 0;
    float x = 0, height = 0, depth = 0;
    int targetX = 0, targetHeight = 0, targetDepth = 0;
    float velX = 0, velHeight = 0, velDepth = 0;
    Area box{0, 0, 0, 0};
    bool fromAlly = false;
    SpineChara* owner = nullptr;
    bool hasHit = false;
    bool vanishOnHit = true;
    bool singleHit = true;
    int hitEffect = 0;
    int depthTolerance = 0;  // 0: the battle's
    int statusBits = 0, statusChance = 0;
    bool magical = false;
    int power = 100;
    std::set<const SpineChara*> hitSet;

protected:
    // The frame, or null when the sheet lacks it (a projectile without its
    // picture then neither draws nor hits).
    const SpriteFrame* findFrame(const std::string& name) const;
    // The frame placed at (px, py), white, at scale x 100 percent; the box
    // becomes the drawn rectangle. With shadow, first the same frame in black
    // at the ground point while the depth lies on the ground band.
    void drawSprite(const std::string& name, float px, float py, float shadowY, bool shadow, float scale);
    static std::string numbered(const std::string& base, int n) { return base + char('0' + n); }
};
