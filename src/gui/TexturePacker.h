#pragma once
// A sprite sheet: one picture holding many small images, described by a
// "TextureAtlas" XML file. Sprites are drawn two ways: placed instances that
// keep their quad and are all drawn with one call from one dynamic vertex
// buffer (refilled only after a change), and immediate quads that a caller
// collects for one frame and flushes. Numbers are drawn from digit sprites.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/SaveBase.h"
#include "graphics/VertexDraw.h"
#include "gui/SpriteFrame.h"

class DirectGraphic;
class ImageLayer;
struct TextureEntry;

class TexturePacker : public SaveBase {
public:
    static constexpr int kNumberFonts = 10;
    static constexpr int kWhiteboxColumns = 41;
    static constexpr int kBufferSpare = 1024;  // vertices of room added when the buffer grows

    using FrameTable = std::unordered_map<std::string, SpriteFrame>;

    // Adds the picture (category "image") to the registry; a picture that cannot
    // be read is fatal. Then reads the sheet (category "data").
    TexturePacker(DirectGraphic& graphic, ImageLayer& images, const std::string& picture, const std::string& sheet);
    ~TexturePacker() override;
    TexturePacker(const TexturePacker&) = delete;
    TexturePacker& operator=(const TexturePacker&) = delete;

    // Parses a sheet's text into frames whose coordinates divide by the texture
    // size. False with a description in *error when the XML is malformed.
    static bool parseSheet(const char* text, std::size_t size, int textureWidth, int textureHeight, FrameTable& frames,
                           std::string* error);
    // An attribute's integer: decimal, or hexadecimal after "0x"/"0X", with an
    // optional leading '-'; reading stops at the first other character.
    static int parseNumber(const char* text);

    // Forgets the frames and reads them from the sheet; a sheet that cannot be
    // read leaves none, a malformed one is fatal.
    void loadSheet(const std::string& sheet, int textureWidth, int textureHeight);

    const SpriteFrame* findSprite(const std::string& name) const;
    // The name must be in the sheet (fatal otherwise, naming sheet and sprite).
    void getSprite(SpritePlacement& out, const std::string& name, float x, float y, uint32_t color,
                   int scalePercent) const;

    // ----- placed sprites
    int addSprite(const std::string& name, float x, float y, uint32_t color);  // 0: not in the sheet
    void setSpritePosition(int id, float x, float y, int scalePercent);
    void setSpriteColor(int id, uint32_t color);
    void resetSpriteScale(int id);
    void setSpriteScale(int id, float factor);
    // Turns the sprite's quad as placed about its middle (radians); placing it again straightens it.
    void rotateSprite(int id, float angle);
    void removeSprite(int id);
    bool changeSprite(int id, const std::string& name);
    // The placed size of a live sprite; 0 x 0 for an id that is not live.
    float getSpriteWidth(int id) const;
    float getSpriteHeight(int id) const;
    const SpriteInstance* findInstance(int id) const;
    int addWhiteboxGrid(int rows, uint32_t color);  // group id; 0 without "whitebox"
    const std::vector<int>* findGroup(int groupId) const;
    void removeGroup(int groupId);
    void draw();

    // ----- immediate quads
    void clearQuads() { m_quads.reset(); }
    void addQuad(const SpriteFrame& frame, float x, float y, uint32_t color, int scalePercent);
    void addQuadRect(const SpriteFrame& frame, float x, float y, float width, float height, uint32_t color);
    void addQuadByName(const std::string& name, float x, float y, uint32_t color, int scalePercent);
    void addNumber(int font, int value, float x, float y, uint32_t color);
    void loadNumberFont(int font);
    void flushQuads();
    VertexDraw& getQuadList() { return m_quads; }

    // SaveBase: the sheet keeps nothing in a save.
    int loadData(BinaryReader&, int, Logger*) override { return 0; }
    int saveData(std::vector<char>&, Logger*) override { return 0; }

    int getImageNumber() const { return m_image; }
    const std::string& getSheetName() const { return m_sheetName; }
    const FrameTable& getFrames() const { return m_frames; }
    std::size_t getInstanceCount() const { return m_instances.size(); }
    int getBufferId() const { return m_bufferId; }
    int getBufferCapacity() const { return m_bufferCapacity; }
    bool isDirty() const { return m_dirty; }
    // A device reset emptied the buffer: the next draw fills it again.
    void invalidateVertexBuffer() { m_dirty = true; }

private:
    struct NumberFont {
        bool loaded = false;
        const SpriteFrame* digits[10] = {};
        const SpriteFrame* minus = nullptr;
        const SpriteFrame* comma = nullptr;
    };

    const SpriteFrame& requireSprite(const std::string& name) const;
    SpriteInstance& requireInstance(int id);
    void place(SpriteInstance& instance, float x, float y, float width, float height);
    void updateVertexBuffer();
    TextureEntry* texture() const;

    DirectGraphic& m_graphic;
    ImageLayer& m_images;
    int m_image = -1;
    std::string m_pictureName;
    std::string m_sheetName;
    FrameTable m_frames;
    // Keyed by id, so iteration is the drawing order (ids only grow).
    std::map<int, SpriteInstance> m_instances;
    int m_nextId = 1;
    std::map<int, std::vector<int>> m_groups;
    int m_nextGroup = 1;
    int m_bufferId = -1;
    int m_bufferCapacity = 0;  // vertices
    bool m_dirty = true;
    bool m_drawErrorShown = false;
    VertexDraw m_quads;
    std::array<NumberFont, kNumberFonts> m_fonts;
};
