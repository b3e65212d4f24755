/*
 * Draws text by rendering glyphs on demand into an atlas texture and queueing a quad for each
 * placed character. Text passes from the add functions through layout(), placeGlyph() and
 * addQuad(). Quads go to an in-memory list that draw() sends, or, after beginBuffer(), into a
 * locked vertex buffer that drawBuffer() sends. The atlas stays locked from the first new glyph
 * until one of the two draws unlocks it. Instances come from a shared pool and return to it with
 * their texture and font still loaded.
 */
#include "graphics/FreeTypeTexture.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "core/ConfigKeys.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/TextMarkup.h"
#include "graphics/TextureEntry.h"
#include "platform/Encoding.h"

namespace {

struct Parked {
    int key;
    FreeTypeTexture* instance;
};

// The pool: instances handed out, and parked ones oldest first.
std::vector<FreeTypeTexture*>& handedOut() {
    static std::vector<FreeTypeTexture*> list;
    return list;
}
std::deque<Parked>& parked() {
    static std::deque<Parked> list;
    return list;
}

}  // namespace

// ----- the pool

FreeTypeTexture* FreeTypeTexture::getInstance(DirectGraphic& graphic, int fontSize, const char* file, int line,
                                              int textureSize, int outlineWidth, uint32_t outlineColor,
                                              uint32_t defaultColor) {
    // The colours and the font file are not part of the key. A reused instance gets the new
    // colours but keeps the font, source file and line it was created with.
    const int key = poolKey(fontSize, textureSize, outlineWidth);
    auto& free = parked();
    for (auto it = free.begin(); it != free.end(); ++it) {
        // An atlas belongs to the device it was made on.
        if (it->key != key || &it->instance->m_device != &graphic) continue;
        FreeTypeTexture* instance = it->instance;
        free.erase(it);
        handedOut().push_back(instance);
        // The outline colour is baked into the atlas cells, so it may change here only because
        // releaseInstance() cleared the atlas before parking.
        instance->m_outlineColor = outlineColor;
        instance->m_defaultColor = defaultColor;
        return instance;
    }
    Logger::print(&g_mainLog, "FreeTypeTexture fontsize:%d textureSize:%d waku:%d wakuColor:%x", fontSize, textureSize,
                  outlineWidth, outlineColor);
    // The glyph size left inside the outline must be at least 2, since FreeType::load() turns 2
    // into 1 point but 1 into 0. A font size of 10 passes with an outline of 4 (10 - 8 = 2) and
    // fails with 5.
    if (textureSize < 1 || textureSize > 4096 || fontSize < 1 || fontSize > textureSize || outlineWidth < 0 ||
        fontSize - 2 * outlineWidth < 2) {
        g_message.fatal(
            "FreeTypeTexture fontsize:%d textureSize:%d waku:%d: the font size must be from 1 to "
            "the texture size (at most 4096) and leave room inside the outline (%s:%d)",
            fontSize, textureSize, outlineWidth, file != nullptr ? file : "", line);
    }
    auto* instance =
        new FreeTypeTexture(graphic, fontSize, file, line, textureSize, outlineWidth, outlineColor, defaultColor);
    handedOut().push_back(instance);
    return instance;
}

void FreeTypeTexture::releaseInstance(FreeTypeTexture* instance) {
    auto& out = handedOut();
    auto it = std::find(out.begin(), out.end(), instance);
    // An instance that is not handed out is ignored, so releasing the same one twice does not park
    // it twice.
    if (instance == nullptr || it == out.end()) return;
    auto& free = parked();
    // Parking adds at the back, so the front is the one parked longest and gives way when the pool
    // is full.
    if (free.size() >= static_cast<std::size_t>(kMaxParked)) {
        delete free.front().instance;
        free.pop_front();
    }
    out.erase(it);
    instance->clear();
    free.push_back(Parked{instance->m_key, instance});
}

// Parked instances are rebuilt too, because getInstance() hands them out again without recreating
// their texture.
void FreeTypeTexture::resetInstance() {
    for (FreeTypeTexture* t : handedOut()) t->resetAfterDeviceReset("FreeTypeTexture::resetInstance");
    for (const Parked& p : parked()) p.instance->resetAfterDeviceReset("FreeTypeTexture::resetInstancePool");
}

// Must run while the devices still exist, as the destructor releases textures through them.
// Handed-out instances are left alone, and releasing one later parks it again.
void FreeTypeTexture::disposePool() {
    for (const Parked& p : parked()) delete p.instance;
    parked().clear();
}

std::size_t FreeTypeTexture::handedOutCount() { return handedOut().size(); }
std::size_t FreeTypeTexture::parkedCount() { return parked().size(); }

// ----- one instance

FreeTypeTexture::FreeTypeTexture(DirectGraphic& graphic, int fontSize, const char* file, int line, int textureSize,
                                 int outlineWidth, uint32_t outlineColor, uint32_t defaultColor)
    : fontSize(fontSize),
      m_device(graphic),
      m_key(poolKey(fontSize, textureSize, outlineWidth)),
      m_textureSize(textureSize),
      m_outlineWidth(outlineWidth),
      m_outlineColor(outlineColor),
      m_defaultColor(defaultColor),
      m_fontFile(g_config != nullptr ? g_config->getString(cfg::textFontFile) : cfg::textFontFile.defaultValue),
      m_sourceFile(file != nullptr ? file : ""),
      m_sourceLine(line),
      m_atlas(fontSize, textureSize) {
    createAtlas();
    // The outline takes its width on both sides of the glyph, so the face is loaded smaller than
    // the cell: a font size of 24 with an outline of 2 loads at 20.
    m_freeType.load(m_fontFile, fontSize - 2 * outlineWidth);
}

FreeTypeTexture::~FreeTypeTexture() {
    releaseBuffer();
    releaseAtlas();
}

void FreeTypeTexture::createAtlas() {
    m_texture =
        m_device.createTexture(nullptr, m_textureSize, m_textureSize, 1, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED, 0);
}

void FreeTypeTexture::releaseAtlas() {
    if (m_texture == nullptr) return;
    unlockAtlas();
    m_device.releaseEntry(m_texture);
    m_texture = nullptr;
}

void FreeTypeTexture::lockAtlas() {
    // A non-null pointer means the atlas is already locked, so a run of new glyphs shares one
    // lock.
    if (m_lockedBits != nullptr) return;
    gfx::LockedRect locked;
    if (gfx::failed(m_texture->texture->lockRect(0, locked, nullptr, 0))) {
        g_message.fatalText("FreeTypeTexture lock error");
    }
    m_lockedBits = static_cast<uint8_t*>(locked.bits);
    m_lockedPitch = locked.pitch;
}

void FreeTypeTexture::unlockAtlas() {
    if (m_lockedBits == nullptr) return;
    m_texture->texture->unlockRect(0);
    m_lockedBits = nullptr;
}

// Leaves m_bufferCount and m_bufferCapacity untouched: addQuad() relies on the count surviving
// when it swaps buffers, and a grown capacity is used again by the next beginBuffer().
void FreeTypeTexture::releaseBuffer() {
    if (m_bufferId < 0) return;
    if (m_bufferBits != nullptr) {
        m_device.getVertexBuffer(m_bufferId)->unlock();
        m_bufferBits = nullptr;
    }
    m_device.releaseVertexBuffer(m_bufferId);
    m_bufferId = -1;
}

void FreeTypeTexture::resetAfterDeviceReset(const char* what) {
    // The new texture starts without the old glyphs, so the atlas entries have to go as well;
    // queued text is dropped, and glyphs are rendered again when next used.
    clear();
    releaseAtlas();
    createAtlas();
    Logger::print(&g_mainLog, "%s:%s fontsize:%d tetureSize:%d, waku:%d", what, m_sourceFile.c_str(), fontSize,
                  m_textureSize, m_outlineWidth);
}

void FreeTypeTexture::clear() {
    releaseBuffer();
    m_quads.reset();
    m_atlas.clear();
    m_bufferCount = 0;
}

// ----- laying out

void FreeTypeTexture::addWString(int x, int y, std::u16string_view text, int size, uint32_t color) {
    layout(utf16ToCodePoints(text), x, y, size, color);
}

void FreeTypeTexture::addWString(int x, int y, const char16_t* text, int size, uint32_t color) {
    if (text == nullptr) return;
    addWString(x, y, std::u16string_view(text), size, color);
}

void FreeTypeTexture::addString(int x, int y, const char* text, int size, uint32_t color) {
    if (text == nullptr) return;
    layout(platform::sjisToUtf32(text), x, y, size, color);
}

void FreeTypeTexture::layout(std::u32string_view text, int x, int y, int size, uint32_t color) {
    // Zero works as "not given" for both values, so a colour of 0 can't be asked for.
    if (size <= 0) size = fontSize;
    if (color == 0) color = m_defaultColor;
    m_placed.clear();
    layoutMarkup(text, x, y, size, color, colorMarkup, m_placed);
    for (const PlacedGlyph& g : m_placed) placeGlyph(g.code, g.x, g.y, g.size, g.color);
}

// A known glyph goes straight to addQuad(). A new one is rendered, written to the next free cell
// and then registered, so nextCell() and add() must have no other add between them.
void FreeTypeTexture::placeGlyph(char32_t code, int x, int y, int size, uint32_t color) {
    if (const GlyphEntry* entry = m_atlas.find(code)) {
        addQuad(*entry, x, y, size, color);
        return;
    }
    lockAtlas();
    const int cell = m_atlas.nextCell();
    GlyphEntry entry;
    // m_plain and m_stroked are reused between glyphs. Emptying them on failure keeps the previous
    // character's pixels out of this cell, and the failed character still gets an entry.
    if (!m_freeType.renderChar(code, m_plain)) m_plain = platform::GlyphImage{};
    setGlyphOffsets(entry, m_plain.bearingX, m_plain.bearingY, m_freeType.ascender());
    const platform::GlyphImage* stroked = nullptr;
    if (m_outlineWidth > 0) {
        if (!m_freeType.renderStroked(code, m_outlineWidth, m_stroked)) m_stroked = platform::GlyphImage{};
        stroked = &m_stroked;
    }
    writeGlyphCell(m_lockedBits, m_lockedPitch, m_atlas.cellX(cell), m_atlas.cellY(cell), m_atlas.fontSize(), m_plain,
                   stroked, m_outlineColor);
    const GlyphEntry* placed = nullptr;
    const bool room = m_atlas.add(code, entry, &placed);
    // The quad is built from the stored entry that add() hands back, not from the local one. The
    // character is queued even when add() reports no room.
    addQuad(*placed, x, y, size, color);
    if (!room) g_message.info("FreeTypeTexture fullsize");
}

void FreeTypeTexture::addQuad(const GlyphEntry& e, int x, int y, int size, uint32_t color) {
    const int cellSize = m_atlas.fontSize();
    // Offsets are measured at cell size and scaled to the requested size, in 64 bits so the
    // product can't overflow. With x = 100, bearingX = 3, size 12 and a cell of 24, left is 100 -
    // 0.5 + 36 / 24 = 100.5. The half pixel lines texels up with pixel centres, as Direct3D 9
    // rasterisation expects.
    const float left = static_cast<float>(x) - 0.5f + static_cast<float>(int64_t(e.bearingX) * size / cellSize);
    const float top = static_cast<float>(y) - 0.5f + static_cast<float>(int64_t(e.topOffset) * size / cellSize);
    const float s = static_cast<float>(size);
    // No locked buffer means list mode. Both modes colour the upper corners with topColor and the
    // lower ones with color, giving a vertical gradient.
    if (m_bufferBits == nullptr) {
        m_quads.addGradientQuad(left, top, s, s, topColor, topColor, color, color, e.u0, e.v0, e.u1 - e.u0,
                                e.v1 - e.v0);
        return;
    }
    if (m_bufferCapacity - m_bufferCount < 6) {
        // A larger buffer with what was written so far.
        const int capacity = m_bufferCount + kBufferGrowth;
        gfx::VertexBuffer* grown = nullptr;
        const int id = m_device.createVertexBuffer(static_cast<uint32_t>(capacity) * sizeof(gfx::Vertex3D),
                                                   gfx::FVF_VERTEX3D, &grown, false);
        void* bits = nullptr;
        grown->lock(0, 0, &bits, 0);
        // The copy has to come before releaseBuffer(), which unlocks the old buffer and ends the
        // life of m_bufferBits.
        std::memcpy(bits, m_bufferBits, static_cast<std::size_t>(m_bufferCount) * sizeof(gfx::Vertex3D));
        releaseBuffer();
        m_bufferId = id;
        m_bufferBits = bits;
        m_bufferCapacity = capacity;
    }
    auto* v = static_cast<gfx::Vertex3D*>(m_bufferBits) + m_bufferCount;
    const float right = left + s, bottom = top + s;
    const gfx::Vertex3D tl{left, top, 0, topColor, e.u0, e.v0};
    const gfx::Vertex3D tr{right, top, 0, topColor, e.u1, e.v0};
    const gfx::Vertex3D bl{left, bottom, 0, color, e.u0, e.v1};
    const gfx::Vertex3D br{right, bottom, 0, color, e.u1, e.v1};
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
    m_bufferCount += 6;
}

// ----- drawing

void FreeTypeTexture::draw() {
    // The device must not draw from a texture that is still locked.
    unlockAtlas();
    // While a buffer is open, its quads are left for drawBuffer(), and just the atlas frame is
    // ended here.
    if (m_bufferBits == nullptr) {
        gfx::Device* device = m_device.getDevice();
        uint32_t mag = gfx::TEXF_POINT, min = gfx::TEXF_POINT;
        // The caller's filters are saved and put back around the draw; point sampling keeps
        // neighbouring atlas cells from bleeding into a glyph.
        device->getSamplerState(0, gfx::SAMP_MAGFILTER, &mag);
        device->getSamplerState(0, gfx::SAMP_MINFILTER, &min);
        m_device.setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_POINT);
        m_device.setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_POINT);
        if (m_quads.primitiveCount > 0) {
            m_device.drawVertexList(m_quads.getVertices(), m_quads.primitiveCount, m_texture, gfx::PT_TRIANGLELIST);
        }
        m_device.setSamplerState(0, gfx::SAMP_MAGFILTER, mag);
        m_device.setSamplerState(0, gfx::SAMP_MINFILTER, min);
        // The list is emptied after drawing, so text has to be added again for the next frame.
        m_quads.reset();
    }
    m_atlas.endFrame();
}

void FreeTypeTexture::beginBuffer() {
    gfx::VertexBuffer* buffer = nullptr;
    if (m_bufferId < 0) {
        m_bufferId = m_device.createVertexBuffer(static_cast<uint32_t>(m_bufferCapacity) * sizeof(gfx::Vertex3D),
                                                 gfx::FVF_VERTEX3D, &buffer, false);
    } else {
        buffer = m_device.getVertexBuffer(m_bufferId);
    }
    // Calling this again before drawBuffer() keeps the lock and the count, so further text is
    // appended.
    if (m_bufferBits == nullptr) buffer->lock(0, 0, &m_bufferBits, 0);
}

// Sends what was laid out since beginBuffer(), under the sampler filters in force. Unlike draw(),
// it does not end the atlas frame.
void FreeTypeTexture::drawBuffer() {
    unlockAtlas();
    if (m_bufferId < 0) return;
    if (m_bufferBits != nullptr) {
        m_device.getVertexBuffer(m_bufferId)->unlock();
        m_bufferBits = nullptr;
    }
    m_device.drawVertexBuffer(m_bufferId, m_bufferCount / 3, m_texture);
    // The buffer itself is kept, and the next beginBuffer() writes from its start, so its text
    // can't be drawn a second time without laying it out again.
    m_bufferCount = 0;
}
