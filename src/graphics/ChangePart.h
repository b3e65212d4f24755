#pragma once
// The image transition between a source and a destination picture: slides
// from four sides or from the upper left, a zoom ("small"), a flash through
// white, a fade, an "open" that moves the two halves of a captured screen
// apart, and a shake. The scene owns one; while it is active the scene's
// whole update is advancing it, and it is drawn above the parts.
#include <cstdint>

namespace gfx {
class Surface;
class Texture;
}  // namespace gfx

class DirectGraphic;
class InputDevice;

// One picture of a transition. A copy owns a copy of the captured texture.
struct ChangeImage {
    static constexpr int kPlain = 0;   // drawn at x, y
    static constexpr int kScaled = 1;  // drawn scaled by width / 1280
    static constexpr int kPlane = 2;   // a registry plane: only its position is moved

    int image = -1;  // registry image number, -1 for none
    int x = 0, y = 0;
    int width = 0, height = 0;  // picture size; texture size of a capture
    int kind = kPlain;
    int width2 = 0, height2 = 0;  // texture size; captured size of a capture
    std::uint32_t color = 0xFFFFFFFF;
    bool keep = false;                    // the registry image stays shown afterwards
    gfx::Texture* surface = nullptr;      // a captured screen
    DirectGraphic* capturedOn = nullptr;  // where the captured texture lives; copies are made there

    ChangeImage() = default;
    ChangeImage(const ChangeImage& other);
    ChangeImage& operator=(const ChangeImage& other);
    ~ChangeImage();

    // Adds the file to the registry as a screen plane (16-bit); with keep the
    // plane is shown at once.
    void load(const char* file, int kind, bool keep);
    // The first visible full-screen plane.
    void fromScreenImage();
    // A texture holding a copy of the surface.
    void fromSurface(DirectGraphic& graphic, gfx::Surface* surface);
    // Removes the registry image (unless kept) and the captured texture.
    void release();
    void draw(DirectGraphic& graphic);
    // Draws the registry picture at x, y in its colour, whatever its kind.
    void drawOver(DirectGraphic& graphic);
    void setColor(std::uint32_t color);
    void setPosition(int x, int y);

private:
    void copyFrom(const ChangeImage& other);
};

// Draws a registry image at x, y scaled uniformly, in the image's own colour.
void drawImageScaled(DirectGraphic& graphic, int image, int x, int y, float scale);

class ChangePart {
public:
    enum Type { kSlide = 0, kSmall = 1, kWhite = 2, kFade = 3, kOpen = 4, kShake = 5 };
    static constexpr int kHalfHeight = 360;

    ChangePart(DirectGraphic& graphic, InputDevice* input);
    virtual ~ChangePart();
    ChangePart(const ChangePart&) = delete;
    ChangePart& operator=(const ChangePart&) = delete;

    // Starts a transition. src: "capture" (the current frame), "src" (the
    // current full-screen image), "save" (the picture of capture()) or a
    // file; dst: a file. value: the time divisor in ms of the timed types, the
    // speed of "open" (0 or less counts as 1). A transition already running
    // releases its pictures first.
    void init(const char* src, const char* dst, const char* type, int value, bool keep);
    // Keeps the current frame as the picture of the source "save".
    void capture();
    // Advances; false when inactive.
    bool update();
    void draw();
    // Turns the progress into positions and colours; true when the type
    // advanced itself ("open").
    bool apply();

    bool isActive() const { return m_active; }
    int getType() const { return m_type; }
    int getProgress() const { return m_progress; }
    int getValue() const { return m_value; }
    const ChangeImage& getSource() const { return m_source; }
    const ChangeImage& getDestination() const { return m_destination; }
    const ChangeImage& getSaved() const { return m_saved; }

private:
    void finish();

    DirectGraphic& m_graphic;
    InputDevice* m_input;
    bool m_active = false;
    bool m_timed = false;
    int m_type = kSlide;
    ChangeImage m_source;
    ChangeImage m_destination;
    ChangeImage m_saved;
    int m_startX = 0, m_startY = 0;
    int m_progress = 0;
    int m_value = 1;
    std::uint32_t m_startTime = 0;
};
