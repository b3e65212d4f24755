#pragma once
// Short sprite animations (hit sparks, healing lights) played at screen
// points, numbered by "effect.csv" and drawn from the sheet "effect.png".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/EffectDef.h"

class DirectGraphic;
class ImageLayer;
class MersenneTwister;
class TexturePacker;

class EffectDraw {
public:
    struct RunningEffect {
        const EffectDef* def = nullptr;
        int x = 0, y = 0;  // the centre on screen
        int timer = 0;
        int imageIndex = 0;
        std::string spriteName;
    };
    static constexpr int kMinimumCells = 6;

    // Draws from the sheet "effect.png" with "effect.xml", read at the first
    // draw: the big sheet is only needed once a dungeon or a battle is shown,
    // so the title comes up without it.
    EffectDraw(DirectGraphic& graphics, ImageLayer& images, MersenneTwister* random);
    // Without a sheet: plays effects but draws nothing (for the rules alone).
    explicit EffectDraw(MersenneTwister* random);
    virtual ~EffectDraw();
    EffectDraw(const EffectDraw&) = delete;
    EffectDraw& operator=(const EffectDraw&) = delete;

    // Reads "effect.csv" of the data category.
    void loadFile();
    // The rows of the table: short rows are skipped, the first row of a number stays.
    void addRows(const std::vector<std::vector<std::string>>& rows);
    // Starts an effect centred on the screen point; an unknown number is logged and ignored.
    void start(int x, int y, int number);
    void update();
    void draw(int dx, int dy);
    void clear() { m_running.clear(); }

    const std::vector<RunningEffect>& getRunning() const { return m_running; }
    const std::map<int, EffectDef>& getEffects() const { return m_effects; }

private:
    // A picture count of 0 means one still picture under the bare base name.
    static bool isStill(const EffectDef& def) { return def.imageCount <= 0; }
    static int pictureCount(const EffectDef& def) { return isStill(def) ? 1 : def.imageCount; }
    static std::string pictureName(const RunningEffect& e);
    void loadSheet();

    std::map<int, EffectDef> m_effects;
    DirectGraphic* m_graphics = nullptr;  // null when the effects draw nothing
    ImageLayer* m_images = nullptr;
    std::unique_ptr<TexturePacker> m_sheet;
    MersenneTwister* m_random;
    std::vector<RunningEffect> m_running;
};
