/*
 * Draws Shift-JIS text by software into a locked surface. beginGlyph locks and clears the surface,
 * drawString walks the bytes and moves the pen, drawChar fetches each bitmap through glyph and
 * blends it in, and endGlyph unlocks. Text queued by addText takes the same path in drawTexts, but
 * into the device's shared texture, which endGlyph then draws over the frame. setSize must come
 * before drawing, since it supplies the device, the face and the ascent. Glyphs belong to the
 * cache, which reports removals back to the font so that it can delete them.
 */
#include "graphics/D3DFont.h"

#include <algorithm>
#include <cstring>

#include "core/ConfigKeys.h"
#include "core/Globals.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeType.h"
#include "graphics/TextureEntry.h"
#include "platform/Encoding.h"

namespace {

// Bytes 0xA0 to 0xDF fall between the two ranges and stay single: they are the half-width katakana
// of Shift-JIS and advance by half a cell.
bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The colour of a tag: an optional "0x", then hex digits up to the first
// other character; an empty tag is white.
uint32_t tagColor(const std::string& tag) {
    // The digits are taken as they stand, without adding an alpha: "FF0000" gives 0x00FF0000,
    // while "0xFFFF0000" gives opaque red. A tag that starts with a non-digit, such as "red",
    // gives 0.
    if (tag.empty()) return 0xFFFFFFFFU;
    std::size_t i = 0;
    if (tag.size() >= 2 && tag[0] == '0' && (tag[1] == 'x' || tag[1] == 'X')) i = 2;
    uint64_t value = 0;
    for (; i < tag.size(); ++i) {
        const char c = tag[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // The sum is held in 64 bits and capped at each digit, so a ninth digit saturates instead
        // of wrapping: "123456789" ends as 0xFFFFFFFF.
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(digit), 0xFFFFFFFFULL);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

D3DFont::D3DFont(bool antialias) : m_antialias(antialias) {
    const int capacity = g_config != nullptr ? g_config->getInt(cfg::textCache) : cfg::textCache.defaultValue;
    // The font passes itself as the cache's listener, so a glyph pushed out is deleted by
    // onCacheRemove.
    m_cache = std::make_unique<CacheMap<unsigned, FontData*>>(capacity, this);
}

D3DFont::~D3DFont() {
    if (m_surface != nullptr) m_surface->unlockRect();
    // The cache is dropped here, while its listener, this font, is still whole.
    m_cache.reset();
}

void D3DFont::setSize(DirectGraphic* device, int size) {
    m_device = device;
    m_size = size;
    // Sizes below 13 keep an ascent of 13, so their baseline sits lower than the size alone would
    // put it: size 10 draws with ascent 13, size 24 with 24.
    m_ascent = std::max(kWindowFontAscent, size);
    const std::string face =
        g_config != nullptr ? g_config->getString(cfg::textFontFace) : cfg::textFontFace.defaultValue;
    const std::optional<platform::FontFile> file = resolveFont(face);
    if (!file || m_face.open(file->path, file->index) != platform::FontStatus::Ok) {
        g_message.fatal("FT_New_Face error: %s", face.c_str());
    }
    if (!m_face.setCellHeight(std::max(size, 1))) {
        g_message.fatal("FT_Set_Char_Size error: %s %d", face.c_str(), size);
    }
    // Cache keys are character codes without size or face, so bitmaps of the previous setting
    // would otherwise still be found.
    m_cache->clear();
}

void D3DFont::beginGlyph(gfx::Surface* surface) {
    const gfx::SurfaceDesc desc = surface->getDesc();
    m_blitter.setLayout(blitLayoutFor(desc.format));
    gfx::LockedRect locked;
    if (gfx::failed(surface->lockRect(locked, nullptr, 0))) {
        g_message.fatalText("D3DFont::beginGlyph lock error2");
    }
    m_surface = surface;
    m_target.bits = static_cast<uint8_t*>(locked.bits);
    m_target.pitch = locked.pitch;
    m_target.width = static_cast<int>(desc.width);
    m_target.height = static_cast<int>(desc.height);
    const std::size_t rowBytes = static_cast<std::size_t>(desc.width) * blitBytesPerPixel(m_blitter.layout());
    // Cleared row by row, because the pitch may be larger than the visible bytes of a row; the
    // signed offset also allows a negative pitch.
    for (uint32_t y = 0; y < desc.height; ++y) {
        std::memset(m_target.bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, 0, rowBytes);
    }
    // Each start assumes a caller's surface; drawTexts therefore raises the flag only after this
    // call.
    m_overlay = false;
}

void D3DFont::endGlyph() {
    if (m_surface == nullptr) return;
    // The lock has to end before drawOverlay uses the texture. The flag is read twice below and so
    // is reset last.
    m_surface->unlockRect();
    if (m_overlay) m_surface->release();  // a caller's surface is only forgotten
    m_surface = nullptr;
    m_target = BlitSurface{};
    if (m_overlay) drawOverlay();
    m_overlay = false;
}

// The shared text texture over the whole logical screen, texel for pixel,
// then cleared for its next use.
void D3DFont::drawOverlay() {
    TextureEntry* entry = m_device != nullptr ? m_device->getTextTexture() : nullptr;
    if (entry == nullptr || m_device == nullptr) return;
    const gfx::SurfaceDesc desc = entry->texture->getLevelDesc(0);
    // The texture may be larger than the logical screen, so only its used corner is mapped: a
    // width of 2048 gives du = 0.625.
    const float du = 1280.0f / static_cast<float>(desc.width);
    const float dv = 720.0f / static_cast<float>(desc.height);
    // The shift by half a pixel puts texel centres on pixel centres under Direct3D 9
    // rasterisation; without it, point sampling could pick neighbouring texels.
    const gfx::ScreenVertex tl{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0};
    const gfx::ScreenVertex tr{1279.5f, -0.5f, 0, 1, 0xFFFFFFFF, du, 0};
    const gfx::ScreenVertex bl{-0.5f, 719.5f, 0, 1, 0xFFFFFFFF, 0, dv};
    const gfx::ScreenVertex br{1279.5f, 719.5f, 0, 1, 0xFFFFFFFF, du, dv};
    const gfx::ScreenVertex quad[6] = {tl, tr, bl, bl, tr, br};
    gfx::Device* device = m_device->getDevice();
    uint32_t mag = gfx::TEXF_POINT, min = gfx::TEXF_POINT;
    device->getSamplerState(0, gfx::SAMP_MAGFILTER, &mag);
    device->getSamplerState(0, gfx::SAMP_MINFILTER, &min);
    // Set through DirectGraphic and not on the raw device, so the shadowed sampler states stay in
    // step; the filters read above are put back after the draw.
    m_device->setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_POINT);
    m_device->setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_POINT);
    m_device->drawTriangles(quad, 2, entry->texture);
    m_device->setSamplerState(0, gfx::SAMP_MAGFILTER, mag);
    m_device->setSamplerState(0, gfx::SAMP_MINFILTER, min);
    gfx::Surface* level = nullptr;
    if (gfx::succeeded(entry->texture->getSurfaceLevel(0, &level))) {
        m_device->clearSurface(level);
        level->release();
    }
}

void D3DFont::drawString(int x, int y, const char* text, uint32_t color, uint32_t outlineColor, uint32_t shadowColor) {
    if (m_surface == nullptr || text == nullptr) return;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t n = std::strlen(text);
    int penX = x;
    int penY = y;
    bool inTag = false;
    std::string tag;
    // The order of the tests matters: a trail byte may equal '{' (0x7B), so lead bytes are
    // recognised first and take their trail byte with them. A tag without '}' swallows the rest of
    // the text, and a tag's colour holds until the next tag, across line breaks too.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = s[i];
        if (inTag) {
            if (b == '}') {
                color = tagColor(tag);
                inTag = false;
            } else {
                tag += static_cast<char>(b);
            }
        } else if (isLeadByte(b)) {
            if (i + 1 >= n) break;  // a lead byte with nothing after it
            const unsigned code = (static_cast<unsigned>(b) << 8) | s[++i];
            // 0x8140 is the full-width space: it moves the pen but needs no glyph.
            if (code != 0x8140) drawChar(code, penX, penY, color, outlineColor, shadowColor);
            penX += m_size;
        } else if (b == '\n' || b == '\r') {
            const unsigned char pair = b == '\n' ? '\r' : '\n';
            // "\r\n" and "\n\r" count as one break, while "\n\n" counts as two.
            if (i + 1 < n && s[i + 1] == pair) ++i;
            penX = x;
            penY += m_size;
        } else if (b == '{') {
            inTag = true;
            tag.clear();
        } else if (b == ' ') {
            // Two spaces advance by one full cell, which differs from two halves at odd sizes: at
            // size 15 a pair gives 15, not 7 + 7 = 14.
            if (i + 1 < n && s[i + 1] == ' ') {
                ++i;
                penX += m_size;
            } else {
                penX += m_size / 2;
            }
        } else {
            drawChar(b, penX, penY, color, outlineColor, shadowColor);
            penX += m_size / 2;
        }
    }
}

// The pointer belongs to the cache and holds only until the glyph is removed, so callers use it at
// once and don't store it.
const D3DFont::FontData* D3DFont::glyph(unsigned code) {
    if (FontData* cached = m_cache->get(code)) return cached;
    char bytes[2];
    std::size_t length = 0;
    if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
    bytes[length++] = static_cast<char>(code & 0xFF);
    const std::u32string unicode = platform::sjisToUtf32(std::string_view(bytes, length));
    auto* data = new FontData;
    data->antialias = m_antialias;
    platform::GlyphImage image;
    // A code that converts to nothing is rendered as U+FFFD, the replacement character.
    const char32_t c = unicode.empty() ? char32_t(0xFFFD) : unicode[0];
    const bool ok = m_antialias ? m_face.renderGray65(c, image) : m_face.renderMono(c, image);
    if (ok) {
        data->bitmap = std::move(image.pixels);
        data->byteSize = data->bitmap.size();
        data->metrics.blackBoxX = image.width;
        data->metrics.blackBoxY = image.rows;
        data->metrics.originX = image.left;
        data->metrics.originY = image.top;
        // FreeType advances are in 1/64 pixel, so 768 becomes 12. drawString doesn't read this
        // value; its pen moves by fixed cells.
        data->metrics.cellIncX = static_cast<int>(image.advanceX >> 6);
    }
    // A failed rendering is cached too, as an empty bitmap that drawChar skips, so it isn't tried
    // again on each draw.
    m_cache->put(code, data);
    return data;
}

void D3DFont::drawChar(unsigned code, int x, int y, uint32_t color, uint32_t outlineColor, uint32_t shadowColor) {
    const FontData* data = glyph(code);
    const GlyphLevels levels{data->bitmap.data(), data->metrics.blackBoxX, data->metrics.blackBoxY};
    if (levels.width <= 0 || levels.height <= 0) return;
    const int gx = x + data->metrics.originX;
    // y is the top of the line: with y 100, ascent 24 and a bitmap top 20 above the baseline, the
    // bitmap starts at row 104.
    const int gy = y + m_ascent - data->metrics.originY;
    if (outlineColor != 0) {
        const bool large = m_size >= 20;
        // Painted from back to front: shadow two pixels down and right, then outline, then body.
        // The shadow depends on the outline, so a shadow colour alone draws nothing.
        if (shadowColor != 0) m_blitter.body(m_target, levels, gx + 2, gy + 2, shadowColor);
        m_blitter.outline(m_target, levels, gx, gy, outlineColor, large, m_antialias);
    }
    m_blitter.body(m_target, levels, gx, gy, color);
}

void D3DFont::addText(int x, int y, const char* text, uint32_t color, uint32_t outlineColor, uint32_t shadowColor) {
    // The text is copied, so the caller's buffer may go before drawTexts; null becomes an empty
    // text.
    m_queue.push_back(QueuedText{x, y, text != nullptr ? text : "", color, outlineColor, shadowColor});
}

void D3DFont::drawTexts() {
    TextureEntry* entry = m_device != nullptr ? m_device->getTextTexture() : nullptr;
    gfx::Surface* level = nullptr;
    // Without a text texture the queue is dropped, not kept for a later frame.
    if (entry == nullptr || gfx::failed(entry->texture->getSurfaceLevel(0, &level))) {
        m_queue.clear();
        return;
    }
    beginGlyph(level);
    // With the flag set, endGlyph also releases the level reference obtained above and draws the
    // overlay.
    m_overlay = true;
    for (const QueuedText& t : m_queue) drawString(t.x, t.y, t.text.c_str(), t.color, t.outline, t.shadow);
    m_queue.clear();
    endGlyph();
}

void D3DFont::drawText(int x, int y, const char* text, uint32_t outlineColor) {
    std::vector<QueuedText> pending;
    // Texts already queued are set aside, so this call draws only its own, and are put back
    // afterwards for the next drawTexts.
    pending.swap(m_queue);
    addText(x, y, text, 0xFFFFFFFF, outlineColor, kPlainTextShadow);
    drawTexts();
    m_queue.swap(pending);
}
