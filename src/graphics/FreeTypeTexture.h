#pragma once
// The main text renderer: glyphs of one font size, with an outline of a
// given width and colour, rendered with FreeType into one square glyph-atlas
// texture, and strings turned into textured quads on the 1280 x 720 logical
// screen. Strings carry the mark-up of graphics/TextMarkup.h. Instances are
// handed out and taken back through a pool keyed by font size, texture size
// and outline width, so that screens opening and closing reuse atlases.
//
// A frame: addWString / addString for every string, then draw (or
// beginBuffer ... drawBuffer). The atlas is locked from the first new glyph
// until the draw.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/FreeType.h"
#include "graphics/GlyphAtlas.h"
#include "graphics/TextMarkup.h"
#include "graphics/VertexDraw.h"

class DirectGraphic;
struct TextureEntry;

class FreeTypeTexture {
public:
    static constexpr int kMaxParked = 6;
    static constexpr int kFirstBufferCapacity = 1024;  // vertices
    static constexpr int kBufferGrowth = 1030;

    // A parked instance of the same graphic, font size, texture size and
    // outline width (taking the new colours), or a new one. The requester's file and
    // line appear in the logs only. A font size outside 1 .. textureSize, or
    // one that the outline leaves no glyph room in, is a fatal error.
    static FreeTypeTexture* getInstance(DirectGraphic& graphic, int fontSize, const char* file, int line,
                                        int textureSize, int outlineWidth, uint32_t outlineColor,
                                        uint32_t defaultColor);
    // Parks a handed-out instance for reuse (null, or an instance that is not
    // handed out, does nothing). Beyond six parked instances the oldest is
    // deleted.
    static void releaseInstance(FreeTypeTexture* instance);
    // After a device reset: every instance, handed out or parked, gets a new
    // empty atlas.
    static void resetInstance();
    // Deletes every parked instance.
    static void disposePool();
    static int poolKey(int fontSize, int textureSize, int outlineWidth) {
        return outlineWidth * 10000000 + textureSize * 1000 + fontSize;
    }
    static std::size_t handedOutCount();
    static std::size_t parkedCount();

    // Lays out and queues a string at (x, y): size <= 0 draws at fontSize,
    // colour 0 in defaultColor.
    void addWString(int x, int y, std::u16string_view text, int size, uint32_t color);
    void addWString(int x, int y, const char16_t* text, int size, uint32_t color);
    // The same for a Shift-JIS text.
    void addString(int x, int y, const char* text, int size, uint32_t color);
    // Draws the queued quads and ends the frame's glyph use.
    void draw();
    // Quads of later strings go into a vertex buffer until drawBuffer.
    void beginBuffer();
    void drawBuffer();
    // Forgets every glyph and quad; the atlas pixels stay.
    void clear();

    // Read and written by owners. fontSize is the size a string is drawn at
    // when it gives none; the atlas keeps the cell size it was made with.
    int fontSize;
    uint32_t topColor = 0xFFFFFFFF;  // the two top vertices of every glyph quad
    bool colorMarkup = true;

    int getTextureSize() const { return m_textureSize; }
    int getOutlineWidth() const { return m_outlineWidth; }
    uint32_t getOutlineColor() const { return m_outlineColor; }
    uint32_t getDefaultColor() const { return m_defaultColor; }
    const GlyphAtlas& getAtlas() const { return m_atlas; }
    TextureEntry* getAtlasTexture() const { return m_texture; }
    const VertexDraw& getVertexDraw() const { return m_quads; }
    int getBufferId() const { return m_bufferId; }
    int getBufferCapacity() const { return m_bufferCapacity; }
    int getBufferCount() const { return m_bufferCount; }

private:
    FreeTypeTexture(DirectGraphic& graphic, int fontSize, const char* file, int line, int textureSize, int outlineWidth,
                    uint32_t outlineColor, uint32_t defaultColor);
    ~FreeTypeTexture();
    FreeTypeTexture(const FreeTypeTexture&) = delete;
    FreeTypeTexture& operator=(const FreeTypeTexture&) = delete;

    void layout(std::u32string_view text, int x, int y, int size, uint32_t color);
    void placeGlyph(char32_t code, int x, int y, int size, uint32_t color);
    void addQuad(const GlyphEntry& entry, int x, int y, int size, uint32_t color);
    void createAtlas();
    void releaseAtlas();
    void lockAtlas();
    void unlockAtlas();
    void releaseBuffer();
    void resetAfterDeviceReset(const char* what);

    DirectGraphic& m_device;
    int m_key;
    int m_textureSize;
    int m_outlineWidth;
    uint32_t m_outlineColor;
    uint32_t m_defaultColor;
    std::string m_fontFile;
    std::string m_sourceFile;
    int m_sourceLine;

    TextureEntry* m_texture = nullptr;
    uint8_t* m_lockedBits = nullptr;  // while the atlas is locked
    int m_lockedPitch = 0;
    GlyphAtlas m_atlas;
    VertexDraw m_quads;
    int m_bufferId = -1;
    int m_bufferCapacity = kFirstBufferCapacity;
    int m_bufferCount = 0;
    void* m_bufferBits = nullptr;  // while the vertex buffer is locked
    FreeType m_freeType;
    platform::GlyphImage m_plain, m_stroked;
    std::vector<PlacedGlyph> m_placed;
};
