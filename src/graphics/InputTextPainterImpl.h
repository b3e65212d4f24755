#pragma once
// Draws a text entry (InputTextView) on the frame: boxes through the device,
// the background through the image registry and texts through a glyph
// texture. Every call draws at once, so what the view draws later lies on
// top. Used between the scene's startDrawTexture and endDrawTexture, with
// g_imageLayer made.
#include <cstdint>
#include <string>

#include "input/InputTextView.h"

class DirectGraphic;
class FreeTypeTexture;

class InputTextPainterImpl : public InputTextPainter {
public:
    // Texts given no colour: white inside a black outline of one pixel.
    static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFF;
    static constexpr std::uint32_t kOutlineColor = 0xFF000000;
    static constexpr int kOutlineWidth = 1;

    explicit InputTextPainterImpl(DirectGraphic& graphic) : m_graphic(graphic) {}
    // Gives the glyph texture back to the pool.
    ~InputTextPainterImpl() override;
    InputTextPainterImpl(const InputTextPainterImpl&) = delete;
    InputTextPainterImpl& operator=(const InputTextPainterImpl&) = delete;

    // An image number the registry does not hold measures 0 x 0 and draws
    // nothing: the entry works on without its background.
    void imageSize(int imageNo, int& w, int& h) override;
    // The image stretched over w x h at (x, y), in the image's colour.
    void drawImage(int imageNo, int x, int y, int w, int h) override;
    void fillBox(int x, int y, int w, int h, std::uint32_t argb) override;
    // Plain text, nothing read as mark-up, on the entry's grid: each
    // character stands at its byte offset times half the size, where the
    // caret counts it. A "{" shows as the full-width brace set in its
    // half-width place.
    void drawText(const std::string& sjis, int x, int y, int size, std::uint32_t argb) override;

    // The glyph texture of the texts so far (null before the first).
    FreeTypeTexture* getGlyphTexture() const { return m_glyphs; }

private:
    FreeTypeTexture* glyphTexture(int size);

    DirectGraphic& m_graphic;
    FreeTypeTexture* m_glyphs = nullptr;
};
