#pragma once
// The ending credits: the lines of "staff.txt" scroll up over a black screen
// with shaded edges while the ending music plays, pictures named by "@" lines
// fade in and out, and "theend.png" stays until the player clicks; then the
// settings are saved and the scene reboots to the title.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ScenePart.h"

class DirectGraphic;
class FreeTypeTexture;
class InputDevice;
class SceneBase;

// One picture of a "FADEIMG" line, timed in draws from its creation.
struct StaffFade {
    bool active = true;
    int frame = 0;
    int x = 0, y = 0;
    int fadeInEnd = 0, holdEnd = 0, fadeOutEnd = 0;
    std::string file;
    int image = -1;

    // The alpha of the picture at its current frame; the last draw of the
    // fade-out ends the picture. Zero-length fades never divide by zero: a
    // fade-in of 0 draws shows the picture at once, an empty fade-out hides it.
    std::uint32_t alphaThenAdvance();
};

class StaffPart : public ScenePart {
public:
    enum class Phase : int { Scrolling = 0, TextFinished = 1, EndPicture = 2 };
    static constexpr int kLineHeight = 21;
    static constexpr std::uint32_t kStepMs = 25;
    static constexpr int kScreenHeight = 720;

    StaffPart(DirectGraphic& graphics, InputDevice* input, SceneBase* scene);
    ~StaffPart() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;

    // Runs one "@" line: "@key,FADEIMG,file,x,y,ignored,fadeInEnd,holdEnd,fadeOutEnd".
    void runCommand(const std::string& line);

    Phase getPhase() const { return m_phase; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    const std::vector<std::string>& getLines() const { return m_lines; }
    const std::map<int, StaffFade>& getFades() const { return m_fades; }
    bool isSeenBefore() const { return m_seenBefore; }

private:
    void step();
    void finishOnClick();
    void saveAndReboot();
    void removeFades();
    void drawFades();
    void drawLines();

    DirectGraphic& m_graphics;
    InputDevice* m_input;
    SceneBase* m_scene;
    FreeTypeTexture* m_text = nullptr;
    Phase m_phase = Phase::Scrolling;
    std::vector<std::string> m_lines;
    int m_x = 260;
    int m_y = 500;
    std::uint32_t m_lastTick = 0;
    bool m_seenBefore = false;
    std::string m_endImageName = "theend.png";
    int m_endImage = -1;
    std::map<int, StaffFade> m_fades;
    bool m_rebootAtEnd = true;
};
