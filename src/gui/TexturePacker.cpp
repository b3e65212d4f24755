/*
 * Turns a sheet's XML into a table of named frames and draws sprites cut from its one picture. The
 * picture is registered before the sheet is read, because texture coordinates are divided by its
 * size. A change to a placed sprite updates its quad in m_instances and raises m_dirty; draw then
 * refills the vertex buffer before drawing. Immediate quads take a separate path: clear the list,
 * add quads or numbers, then call flushQuads. Placements and number fonts point into m_frames, so
 * the frames must not be reloaded while either is in use.
 */
#include "gui/TexturePacker.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "platform/gfx/Matrix.h"

namespace {

// Goes through an integer, so a fraction is dropped: "12.5" gives 12. pugixml returns an empty
// string for a missing attribute, which becomes 0.
float attributeNumber(const pugi::xml_node& node, const char* name) {
    return float(TexturePacker::parseNumber(node.attribute(name).value()));
}

}  // namespace

TexturePacker::TexturePacker(DirectGraphic& graphic, ImageLayer& images, const std::string& picture,
                             const std::string& sheet)
    : m_graphic(graphic), m_images(images), m_pictureName(picture) {
    m_image = m_images.addImage(picture, 0, 0, nullptr, 0);
    if (m_image == -1) g_message.fatal("TexturePacker error:%s", picture.c_str());
    // Without an entry the size is passed as 0, which parseSheet accepts by leaving the texture
    // coordinates unset.
    const TextureEntry* entry = texture();
    loadSheet(sheet, entry ? entry->textureWidth : 0, entry ? entry->textureHeight : 0);
}

TexturePacker::~TexturePacker() {
    // The buffer is created by the first draw that has sprites, so -1 here means there is nothing
    // to release.
    if (m_bufferId != -1) m_graphic.releaseVertexBuffer(m_bufferId);
    m_images.removeImage(m_image);
}

int TexturePacker::parseNumber(const char* text) {
    if (!text) return 0;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    // Unsigned, so that too many digits wrap around instead of overflowing a signed int. "0x1F"
    // goes 1, then 1 * 16 + 15 = 31; "-12" is read as 12 and negated at the end.
    unsigned value = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        for (text += 2;; ++text) {
            const char c = *text;
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else break;
            value = value * 16u + unsigned(digit);
        }
    } else {
        for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + unsigned(*text - '0');
    }
    // Negated in unsigned arithmetic: "-0x80000000" must not overflow.
    return int(negative ? 0u - value : value);
}

// Adds to the given table without clearing it, so entries already there win over sprites of the
// same name. Malformed XML is detected before the first insertion and leaves the table untouched.
bool TexturePacker::parseSheet(const char* text, std::size_t size, int textureWidth, int textureHeight,
                               FrameTable& frames, std::string* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        if (error) *error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return false;
    }
    // A texture of no size would give infinite coordinates; such a sheet keeps them at 0.
    const float tw = textureWidth > 0 ? float(textureWidth) : 0.0f;
    const float th = textureHeight > 0 ? float(textureHeight) : 0.0f;
    // If the root element is missing, pugixml yields a null node, the loop does not run, and the
    // result is true with no frames added.
    const pugi::xml_node atlas = doc.child("TextureAtlas");
    for (pugi::xml_node node = atlas.child("sprite"); node; node = node.next_sibling("sprite")) {
        const std::string name = node.attribute("n").value();
        if (frames.count(name)) continue;  // the first of a name wins
        SpriteFrame f;
        f.x = attributeNumber(node, "x");
        f.y = attributeNumber(node, "y");
        f.w = attributeNumber(node, "w");
        f.h = attributeNumber(node, "h");
        f.oX = attributeNumber(node, "oX");
        f.oY = attributeNumber(node, "oY");
        f.oW = attributeNumber(node, "oW");
        f.oH = attributeNumber(node, "oH");
        f.rotated = std::strcmp(node.attribute("r").value(), "y") == 0;
        if (tw > 0 && th > 0) {
            // Computed before the width and height are swapped below, because the coordinates
            // describe the area as stored in the picture. With a texture 1024 wide, x = 256 and w
            // = 128 give u0 = 0.25 and u1 = 0.375.
            f.u0 = f.x / tw;
            f.v0 = f.y / th;
            f.u1 = (f.x + f.w) / tw;
            f.v1 = (f.y + f.h) / th;
        }
        // Stored turned: on screen it is as wide as it is high in the picture.
        if (f.rotated) std::swap(f.w, f.h);
        frames.emplace(name, f);
    }
    return true;
}

void TexturePacker::loadSheet(const std::string& sheet, int textureWidth, int textureHeight) {
    m_sheetName = sheet;
    m_frames.clear();
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    if (!g_fileManager.getText("data", sheet, buffer, size)) {
        Logger::print(&g_mainLog, "TexturePacker: cannot read the sheet %s", sheet.c_str());
        return;
    }
    // Cuts the length at the first zero byte, so nothing after the end of the text reaches the XML
    // parser.
    size = strnlen(buffer.get(), size);
    std::string error;
    if (!parseSheet(buffer.get(), size, textureWidth, textureHeight, m_frames, &error))
        g_message.fatal("TexturePacker error:%s (%s)", sheet.c_str(), error.c_str());
}

// The pointer stays valid while other frames are added, since an unordered_map does not move its
// elements; clearing the table ends its life.
const SpriteFrame* TexturePacker::findSprite(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : &it->second;
}

// Depends on g_message.fatal not returning, because f is dereferenced right after it.
const SpriteFrame& TexturePacker::requireSprite(const std::string& name) const {
    const SpriteFrame* f = findSprite(name);
    if (!f) g_message.fatal("TexturePacker error:%s has no sprite %s", m_sheetName.c_str(), name.c_str());
    return *f;
}

SpriteInstance& TexturePacker::requireInstance(int id) {
    auto it = m_instances.find(id);
    if (it == m_instances.end()) g_message.fatal("TexturePacker error:%s has no sprite id %d", m_sheetName.c_str(), id);
    return it->second;
}

// Stores a pointer to the frame, not a copy. A 64 x 32 frame at scalePercent 50 is placed as 32 x
// 16.
void TexturePacker::getSprite(SpritePlacement& out, const std::string& name, float x, float y, uint32_t color,
                              int scalePercent) const {
    const SpriteFrame& f = requireSprite(name);
    out.frame = &f;
    out.x = x;
    out.y = y;
    out.width = f.w * float(scalePercent) / 100.0f;
    out.height = f.h * float(scalePercent) / 100.0f;
    out.color = color;
}

// Ids start at 1 and are not reused, which leaves 0 free to mean that the sheet lacks the name.
int TexturePacker::addSprite(const std::string& name, float x, float y, uint32_t color) {
    if (!findSprite(name)) return 0;
    const int id = m_nextId++;
    SpriteInstance& instance = m_instances[id];
    instance.id = id;
    getSprite(instance.placement, name, x, y, color, 100);
    makeSpriteQuad(instance.placement, instance.vertices);
    m_dirty = true;
    return id;
}

// Rebuilds the quad from the placement, so any rotation applied to the old vertices is lost. The
// placement keeps the final size, not a scale factor.
void TexturePacker::place(SpriteInstance& instance, float x, float y, float width, float height) {
    instance.placement.x = x;
    instance.placement.y = y;
    instance.placement.width = width;
    instance.placement.height = height;
    makeSpriteQuad(instance.placement, instance.vertices);
    m_dirty = true;
}

void TexturePacker::setSpritePosition(int id, float x, float y, int scalePercent) {
    SpriteInstance& s = requireInstance(id);
    const SpriteFrame& f = *s.placement.frame;
    place(s, x, y, f.w * float(scalePercent) / 100.0f, f.h * float(scalePercent) / 100.0f);
}

// Colour is part of the vertices, so the quad is rebuilt here too, and a rotated sprite becomes
// straight again.
void TexturePacker::setSpriteColor(int id, uint32_t color) {
    SpriteInstance& s = requireInstance(id);
    s.placement.color = color;
    makeSpriteQuad(s.placement, s.vertices);
    m_dirty = true;
}

void TexturePacker::resetSpriteScale(int id) {
    SpriteInstance& s = requireInstance(id);
    place(s, s.placement.x, s.placement.y, s.placement.frame->w, s.placement.frame->h);
}

// Scales the frame's own size, not the current one, so calls do not add up: a factor of 2 given
// twice still yields double size.
void TexturePacker::setSpriteScale(int id, float factor) {
    SpriteInstance& s = requireInstance(id);
    place(s, s.placement.x, s.placement.y, s.placement.frame->w * factor, s.placement.frame->h * factor);
}

// Turns the stored vertices and leaves the placement alone. A second call therefore starts from
// the corners already turned.
void TexturePacker::rotateSprite(int id, float angle) {
    rotateQuad(requireInstance(id).vertices, angle);
    m_dirty = true;
}

// An unknown id is ignored here, while the setters treat it as fatal. That lets removeGroup run
// after some of its sprites have been removed one by one.
void TexturePacker::removeSprite(int id) {
    if (m_instances.erase(id)) m_dirty = true;
}

// The name is looked up first, so a missing one returns false with the sprite unchanged. On
// success the size returns to that of the new frame at scale 100, while position and colour stay.
bool TexturePacker::changeSprite(int id, const std::string& name) {
    const SpriteFrame* f = findSprite(name);
    if (!f) return false;
    SpriteInstance& s = requireInstance(id);
    s.placement.frame = f;
    place(s, s.placement.x, s.placement.y, f->w, f->h);
    return true;
}

const SpriteInstance* TexturePacker::findInstance(int id) const {
    auto it = m_instances.find(id);
    return it == m_instances.end() ? nullptr : &it->second;
}

float TexturePacker::getSpriteWidth(int id) const {
    const SpriteInstance* s = findInstance(id);
    return s ? s->placement.width : 0.0f;
}

float TexturePacker::getSpriteHeight(int id) const {
    const SpriteInstance* s = findInstance(id);
    return s ? s->placement.height : 0.0f;
}

// Ids are stored row by row, so the box at row r and column c is entry r * 41 + c; row 1, column 2
// is entry 43. Zero rows still give a valid group, only an empty one.
int TexturePacker::addWhiteboxGrid(int rows, uint32_t color) {
    const SpriteFrame* box = findSprite("whitebox");
    if (!box) return 0;
    std::vector<int> ids;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kWhiteboxColumns; ++c)
            ids.push_back(addSprite("whitebox", float(c) * box->w, float(r) * box->h, color));
    const int group = m_nextGroup++;
    m_groups[group] = std::move(ids);
    return group;
}

const std::vector<int>* TexturePacker::findGroup(int groupId) const {
    auto it = m_groups.find(groupId);
    return it == m_groups.end() ? nullptr : &it->second;
}

void TexturePacker::removeGroup(int groupId) {
    auto it = m_groups.find(groupId);
    if (it == m_groups.end()) return;
    for (int id : it->second) removeSprite(id);
    m_groups.erase(it);
}

TextureEntry* TexturePacker::texture() const { return m_images.getImageTexture(m_image); }

void TexturePacker::updateVertexBuffer() {
    const int needed = int(m_instances.size()) * 6;
    if (needed == 0) g_message.fatal("TexturePacker::updateVertexBuffer verteNum==0 error");
    // The buffer grows but does not shrink. For 300 sprites, 1800 vertices are needed and 2824
    // allocated, so 170 more sprites fit before it has to be created again.
    if (m_bufferId == -1 || m_bufferCapacity < needed) {
        if (m_bufferId != -1) m_graphic.releaseVertexBuffer(m_bufferId);
        m_bufferCapacity = needed + kBufferSpare;
        m_bufferId = m_graphic.createVertexBuffer(uint32_t(m_bufferCapacity) * sizeof(gfx::Vertex3D), gfx::FVF_VERTEX3D,
                                                  nullptr, true);
    }
    gfx::VertexBuffer* buffer = m_graphic.getVertexBuffer(m_bufferId);
    void* bits = nullptr;
    // Discarding gives up the old contents, which is why all quads are written again and not just
    // the changed ones. If the lock fails, m_dirty stays set and the next draw tries again.
    if (!buffer || gfx::failed(buffer->lock(0, 0, &bits, gfx::LOCK_DISCARD)) || !bits) return;
    auto* out = static_cast<gfx::Vertex3D*>(bits);
    for (const auto& [id, instance] : m_instances) {
        std::memcpy(out, instance.vertices, sizeof instance.vertices);
        out += 6;
    }
    buffer->unlock();
    m_dirty = false;
}

void TexturePacker::draw() {
    // Has to come first: updateVertexBuffer treats an empty set of sprites as fatal.
    if (m_instances.empty()) return;
    if (m_dirty) updateVertexBuffer();
    gfx::Device* device = m_graphic.getDevice();
    const TextureEntry* entry = texture();
    if (!entry || !entry->texture) fatalError("DirectX", 67);
    gfx::Matrix world, projection;
    // Kept so that both can be put back after the draw call.
    device->getTransform(gfx::TS_WORLD, world);
    device->getTransform(gfx::TS_PROJECTION, projection);
    // Passing 720 as the bottom and 0 as the top makes y run downwards, so positions are pixels
    // from the top left of a 1280 x 720 area. The camera at z = -50 puts anything at z = 0 at
    // depth 50, inside the 0 to 1000 range.
    device->setTransform(gfx::TS_PROJECTION, gfx::matrixOrthoOffCenterLH(0, 1280, 720, 0, 0, 1000));
    device->setTransform(gfx::TS_VIEW, gfx::matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0}));
    device->setTransform(gfx::TS_WORLD, gfx::matrixIdentity());
    device->setFVF(gfx::FVF_VERTEX3D);
    m_graphic.setTexture(entry->texture);
    device->setStreamSource(0, m_graphic.getVertexBuffer(m_bufferId), 0, sizeof(gfx::Vertex3D));
    if (gfx::failed(device->drawPrimitive(gfx::PT_TRIANGLELIST, 0, uint32_t(m_instances.size() * 2)))) {
        // A box every frame would stop the game; one per sheet says enough.
        if (!m_drawErrorShown) g_message.info("TexturePacker draw error");
        else Logger::print(&g_mainLog, "TexturePacker draw error: %s", m_sheetName.c_str());
        m_drawErrorShown = true;
    }
    device->setTransform(gfx::TS_PROJECTION, projection);
    device->setTransform(gfx::TS_WORLD, world);
}

// Only queues the quad; it reaches the screen with flushQuads.
void TexturePacker::addQuad(const SpriteFrame& frame, float x, float y, uint32_t color, int scalePercent) {
    SpritePlacement p{&frame, x, y, frame.w * float(scalePercent) / 100.0f, frame.h * float(scalePercent) / 100.0f,
                      color};
    makeSpriteQuad(p, m_quads.reserveQuad());
}

// The frame's offset is added unscaled, whatever size is asked for: x = 10 with oX = 4 starts at
// 14 at any width.
void TexturePacker::addQuadRect(const SpriteFrame& frame, float x, float y, float width, float height, uint32_t color) {
    setQuadVertices(m_quads.reserveQuad(), x + frame.oX, y + frame.oY, width, height, frame, color);
}

void TexturePacker::addQuadByName(const std::string& name, float x, float y, uint32_t color, int scalePercent) {
    addQuad(requireSprite(name), x, y, color, scalePercent);
}

// Sprite names are the font number followed by the digit, "minus" or "comma": digit 7 of font 3 is
// "37". Glyphs missing from the sheet stay null, and the font still counts as loaded.
void TexturePacker::loadNumberFont(int font) {
    if (font < 0 || font >= kNumberFonts) return;
    NumberFont& nf = m_fonts[std::size_t(font)];
    char name[32];
    for (int d = 0; d < 10; ++d) {
        std::snprintf(name, sizeof name, "%d%d", font, d);
        nf.digits[d] = findSprite(name);
    }
    std::snprintf(name, sizeof name, "%dminus", font);
    nf.minus = findSprite(name);
    std::snprintf(name, sizeof name, "%dcomma", font);
    nf.comma = findSprite(name);
    nf.loaded = true;
}

void TexturePacker::addNumber(int font, int value, float x, float y, uint32_t color) {
    if (font < 0 || font >= kNumberFonts || !m_fonts[std::size_t(font)].loaded) return;
    const NumberFont& nf = m_fonts[std::size_t(font)];
    // Digit 0 stands for the height of the whole font. With digits 20 high, a comma 6 high is
    // drawn at y + 14 to share their bottom edge, and a minus 4 high at y + 8 to sit in the
    // middle.
    const float digitHeight = nf.digits[0] ? nf.digits[0]->h : 0.0f;
    std::string text;
    intToText(value, text, false);
    for (char c : text) {
        const SpriteFrame* glyph = nullptr;
        float glyphY = y;
        if (c >= '0' && c <= '9') {
            glyph = nf.digits[c - '0'];
        } else if (c == ',' && nf.comma) {
            glyph = nf.comma;
            glyphY = y + digitHeight - glyph->h;
        } else if (c == '-' && nf.minus) {
            glyph = nf.minus;
            glyphY = y + digitHeight / 2 - glyph->h / 2;
        }
        if (!glyph) continue;  // a sheet without that glyph draws nothing for it
        addQuad(*glyph, x, glyphY, color, 100);
        x += glyph->w;
    }
}

// Does not empty the list itself, so without clearQuads a second call draws the same quads again.
void TexturePacker::flushQuads() {
    if (m_quads.vertexCount == 0) return;
    m_graphic.drawVertexList(m_quads.getVertices(), m_quads.primitiveCount, texture(), gfx::PT_TRIANGLELIST);
}
