// DirectGraphic: textures, vertex buffers, drawing, surfaces and captures.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/Application.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/PathUtil.h"
#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"
#include "platform/Encoding.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelFormat.h"

using namespace gfx;

// Holds the part of the device wrapper that makes resources, turns logical pixel positions into
// draw calls and copies pixels back out. Textures and vertex buffers live in id tables, and
// textures made without a name belong to whoever asked for them. The 2D draws build screen
// vertices, bind a texture through the shadowed setTexture and submit them straight from memory;
// packed full-screen pictures go through drawScreenQuads. Captures start from the frame target if
// there is one, otherwise from the device's own target, and reach readable memory through
// copySurface. makeThumbnail works on what storeScreen last saved, so storeScreen has to run
// first.
int DirectGraphic::roundUpPow2(int n) {
    // Starting at 128 for larger sides skips steps without changing the result: 100 climbs from 1
    // to 128, 720 gives 1024 and 1280 gives 2048. Zero and negative sides give 1.
    int s = n < 128 ? 1 : 128;
    while (s <= 4096) {
        if (s >= n) return s;
        s *= 2;
    }
    // A side of 4097 or more ends here with 0, so a caller must treat 0 as too large rather than
    // as a usable side.
    return 0;
}

// Makes a texture whose sides are rounded up to powers of two, while the entry remembers the
// picture's real size. Drawing code needs both: a picture 800 wide sits in a 1024 wide texture and
// covers 800 / 1024 = 0.78125 of it.
TextureEntry* DirectGraphic::createTexture(const char* name, int width, int height, int levels, Format format,
                                           Pool pool, uint32_t usage) {
    auto* entry = new TextureEntry;
    entry->imageWidth = uint32_t(std::max(0, width));
    entry->imageHeight = uint32_t(std::max(0, height));
    entry->loadedWidth = entry->imageWidth;
    entry->loadedHeight = entry->imageHeight;
    entry->id = m_nextTextureId++;
    entry->refCount = 1;
    // Rounding uses the signed arguments, so a negative side is recorded as image size 0 with a
    // texture side of 1.
    entry->textureWidth = roundUpPow2(width);
    entry->textureHeight = roundUpPow2(height);
    if (name) entry->name = name;
    const Result r = m_device->createTexture(uint32_t(entry->textureWidth), uint32_t(entry->textureHeight),
                                             uint32_t(levels), usage, format, pool, &entry->texture);
    if (failed(r)) {
        const char* shown = name ? name : "";
        if (r == ERR_INVALIDCALL)
            fatalErrorMessage("DirectX", 72, "filename:%s width:%d height:%d format:%d pool:%d tWidth:%d tHeight:%d",
                              shown, width, height, int(format), int(pool), entry->textureWidth, entry->textureHeight);
        // An invalid call was reported above with the rounded sides as well, since those are what
        // the device was given. The remaining codes separate video memory, system memory and
        // everything else.
        const int number = r == ERR_OUTOFVIDEOMEMORY ? 80 : r == ERR_OUTOFMEMORY ? 81 : 82;
        fatalErrorMessage("DirectX", number, "filename:%s width:%d height:%d format:%d pool:%d", shown, width, height,
                          int(format), int(pool));
    }
    // The test is for a null pointer, not for an empty string, so "" still enters the table. An
    // entry left out of it cannot be found by findTexture or released by id.
    if (name) m_textures[entry->id] = entry;
    return entry;
}

void DirectGraphic::releaseEntry(TextureEntry* entry) {
    if (!entry) return;
    // Id and pointer must both match before the table's copy is released, so a named entry passed
    // here by mistake is also erased from the table instead of leaving a dangling pointer there.
    // Checking count first keeps operator[] from inserting an empty slot.
    if (m_textures.count(entry->id) && m_textures[entry->id] == entry) {
        releaseTexture(entry->id);
        return;
    }
    if (entry->texture) {
        // Unbinding comes before the release so that the bound-texture shadow does not keep the
        // address of a texture that is gone.
        if (entry->texture == m_boundTexture) setTexture(nullptr);
        entry->texture->release();
    }
    delete entry;
}

// Returns a bare managed texture with one level and no entry. The caller owns it and must remember
// the picture size itself, because the texture's sides are the rounded ones.
Texture* DirectGraphic::createDeviceTexture(int width, int height, Format format) {
    Texture* texture = nullptr;
    const int tw = roundUpPow2(width), th = roundUpPow2(height);
    const Result r = m_device->createTexture(uint32_t(tw), uint32_t(th), 1, 0, format, POOL_MANAGED, &texture);
    if (failed(r)) {
        const int number = r == ERR_INVALIDCALL        ? 163
                           : r == ERR_OUTOFVIDEOMEMORY ? 164
                           : r == ERR_OUTOFMEMORY      ? 165
                                                       : 166;
        fatalErrorMessage("DirectX", number, "width:%d height:%d format:%d pool:%d usage:%d", width, height,
                          int(format), int(POOL_MANAGED), 0);
    }
    return texture;
}

// Takes ownership of the bytes, or reads them by name if there are none, and produces a named
// entry in the texture table. The header is parsed first because the picture's size is needed
// before the texture can be made.
TextureEntry* DirectGraphic::loadTexture(const char* fileName, int flags, Format format, std::unique_ptr<char[]> bytes,
                                         std::size_t size) {
    if (!fileName) return nullptr;
    if (!bytes) {
        size = 0;
        g_fileManager.getBinary("image", fileName, bytes, size);
    }
    ImageInfo info;
    std::string reason;
    // The null test comes first, so the parser does not see missing data; reason is then empty and
    // the log says "no data" instead.
    if (!bytes || failed(getImageInfoFromFileInMemory(bytes.get(), size, info, &reason))) {
        Logger::print(&g_mainLog, "loadTexture %s: %s", fileName, bytes ? reason.c_str() : "no data");
        g_message.fatal("D3DXGetImageInfoFromFileInMemory error: %s", fileName);
    }
    // With flag 0x2 the image library creates the texture itself from the file. Without it,
    // createTexture makes a one-level texture and the picture is loaded into that texture's top
    // surface.
    if (flags & 0x2) {
        auto* entry = new TextureEntry;
        entry->imageWidth = info.width;
        entry->imageHeight = info.height;
        entry->loadedWidth = info.width;
        entry->loadedHeight = info.height;
        entry->id = m_nextTextureId++;
        entry->refCount = 1;
        // The recorded sides come from roundUpPow2, not from the texture that was made, and the
        // drawing code divides by them to get texture coordinates.
        entry->textureWidth = roundUpPow2(int(info.width));
        entry->textureHeight = roundUpPow2(int(info.height));
        entry->name = fileName;
        const Result r =
            createTextureFromFileInMemory(m_device, bytes.get(), size, format, POOL_MANAGED, &entry->texture, &reason);
        // The file bytes are dropped as soon as they are decoded; size is a separate variable, so
        // the error message can still print it.
        bytes.reset();
        if (failed(r)) {
            Logger::print(&g_mainLog, "loadTexture %s: %s", fileName, reason.c_str());
            g_message.fatal("D3DXCreateTextureFromFileInMemory error:%u filename:%s flag:%u size:%d", unsigned(r),
                            fileName, unsigned(flags), int(size));
        }
        m_textures[entry->id] = entry;
        return entry;
    }
    // The file name is not null here, so createTexture also puts the entry into the table; no
    // second insertion is needed.
    TextureEntry* entry = createTexture(fileName, int(info.width), int(info.height), 1, format, POOL_MANAGED, 0);
    Surface* level = nullptr;
    entry->texture->getSurfaceLevel(0, &level);
    const Result r = loadNewSurfaceFromFileInMemory(level, bytes.get(), size, &reason);
    // getSurfaceLevel hands out a reference of its own, which must be given back or the texture
    // would outlive its entry.
    level->release();
    bytes.reset();
    if (failed(r)) {
        Logger::print(&g_mainLog, "loadTexture %s: %s", fileName, reason.c_str());
        if (r == ERR_INVALIDCALL)
            g_message.fatal("D3DXLoadSurfaceFromFileInMemory error D3DERR_INVALIDCALL:%s", fileName);
        if (r == ERR_INVALIDDATA)
            g_message.fatal("D3DXLoadSurfaceFromFileInMemory error D3DXERR_INVALIDDATA:%s", fileName);
        g_message.fatal("D3DXLoadSurfaceFromFileInMemory error:%s", fileName);
    }
    return entry;
}

// Destroys the entry at once, without looking at refCount, so pointers that others got from
// findTexture are dead afterwards. An unknown id is ignored, which makes a second release of the
// same id harmless.
void DirectGraphic::releaseTexture(int id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    TextureEntry* entry = it->second;
    if (entry->texture) {
        if (entry->texture == m_boundTexture) setTexture(nullptr);
        entry->texture->release();
    }
    // The captures test m_frameTarget to choose their source, so it must not go on pointing at the
    // deleted entry.
    if (entry == m_frameTarget) m_frameTarget = nullptr;
    delete entry;
    m_textures.erase(it);
}

TextureEntry* DirectGraphic::findTexture(int id) const {
    auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : it->second;
}

// Dynamic buffers go into the default pool and are write-only for fast refilling; the others are
// managed, so the runtime keeps a copy of them across a device reset.
int DirectGraphic::createVertexBuffer(uint32_t length, uint32_t fvf, VertexBuffer** out, bool dynamic) {
    // The counter is raised before use and starts at 1, so the first id handed out is 2.
    const int id = ++m_vertexBufferCounter;
    VertexBuffer* vb = nullptr;
    const Result r = dynamic
                         ? m_device->createVertexBuffer(length, USAGE_DYNAMIC | USAGE_WRITEONLY, fvf, POOL_DEFAULT, &vb)
                         : m_device->createVertexBuffer(length, 0, fvf, POOL_MANAGED, &vb);
    if (failed(r)) {
        if (r == ERR_INVALIDCALL) fatalError("DirectX", 53);
        if (r == ERR_OUTOFVIDEOMEMORY) fatalError("DirectX", 54);
        if (r == ERR_OUTOFMEMORY) fatalError("DirectX", 55);
    }
    // Default-pool buffers must be released before a device reset. Length and format are kept
    // under the id so that a buffer can be made again; the contents are not kept, and holders
    // should go by the id rather than by an old pointer.
    if (dynamic) m_dynamicBuffers[id] = {length, fvf};
    m_vertexBuffers[id] = vb;
    if (out) *out = vb;
    return id;
}

// An unknown id is a fatal error here, unlike in findTexture, which returns null. The dereference
// below relies on the fatal call not coming back.
VertexBuffer* DirectGraphic::getVertexBuffer(int id) {
    auto it = m_vertexBuffers.find(id);
    if (it == m_vertexBuffers.end()) fatalError("DirectX", 73);
    return it->second;
}

void DirectGraphic::releaseVertexBuffer(int id) {
    auto it = m_vertexBuffers.find(id);
    if (it != m_vertexBuffers.end()) {
        if (it->second) {
            // drawVertexBuffer leaves its buffer bound to stream 0, so the stream is cleared
            // before the buffer is released. This is done whichever buffer is bound, as no shadow
            // is kept for the stream.
            m_device->setStreamSource(0, nullptr, 0, 0);
            it->second->release();
        }
        m_vertexBuffers.erase(it);
    }
    // Does nothing for managed buffers, which have no record here. For dynamic ones it keeps a
    // later rebuild from bringing back a released id.
    m_dynamicBuffers.erase(id);
}

// Before the device exists this returns null and tries again on the next call. The 1280 x 720
// picture gets a 2048 x 1024 texture, and the null name keeps it out of the texture table.
TextureEntry* DirectGraphic::getTextTexture() {
    if (m_textTexture == nullptr && m_device != nullptr)
        m_textTexture =
            createTexture(nullptr, kTextTextureWidth, kTextTextureHeight, 1, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED, 0);
    return m_textTexture;
}

D3DFont* DirectGraphic::getFont(int size, int antialias) {
    // Size 24 has key 24 plain and 10024 antialiased. The keys stay distinct as long as sizes are
    // below 10000 and the flag is 0 or 1.
    const int key = size + 10000 * antialias;
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second.get();
    auto font = std::make_unique<D3DFont>(antialias != 0);
    font->setSize(this, size);
    // The map owns the font, so the returned pointer lasts as long as the map entry and must not
    // be deleted by the caller.
    return (m_fonts[key] = std::move(font)).get();
}

void DirectGraphic::drawFontText(int x, int y, const char* text, int, int size, uint32_t color, int) {
    // Drawn at once into the shared text texture: white text, the colour as
    // its outline, the plain shadow.
    getFont(size, 1)->drawText(x, y, text, color);
}

// ----- drawing ---------------------------------------------------------------

namespace {
// Builds a vertex already in screen space, at depth 0 with a fourth coordinate of 1, so the 2D
// draws need no camera. Texture coordinates default to 0 for untextured shapes.
ScreenVertex sv(float x, float y, uint32_t color, float u = 0, float v = 0) { return {x, y, 0, 1, color, u, v}; }
}  // namespace

void DirectGraphic::drawLine(int x1, int y1, int x2, int y2, uint32_t color) {
    // SELECTARG2 takes the stage's second argument, by default the vertex colour, and leaves the
    // texture out of the result.
    setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    setTexture(nullptr);
    const ScreenVertex v[2] = {sv(float(x1), float(y1), color), sv(float(x2), float(y2), color)};
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_LINESTRIP, 1, v, sizeof(ScreenVertex));
    // The textured draws do not set these operations themselves; they count on finding MODULATE,
    // which multiplies texture and vertex colour, so it has to be put back.
    setTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
}

void DirectGraphic::drawGradientRect(int x, int y, int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
    setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    setTexture(nullptr);
    // Strip order is top-left, top-right, bottom-left, bottom-right, which makes two triangles
    // sharing the middle pair. The far edges are x + w and y + h, and the hardware blends the four
    // colours between the corners.
    const ScreenVertex v[4] = {sv(float(x), float(y), tl), sv(float(x + w), float(y), tr),
                               sv(float(x), float(y + h), bl), sv(float(x + w), float(y + h), br)};
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    setTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
}

// Unlike drawLine and drawGradientRect, this leaves the stage operations as it finds them.
void DirectGraphic::drawRect(int x, int y, int w, int h, uint32_t color, bool filled) {
    setTexture(nullptr);
    m_device->setFVF(FVF_SCREENVERTEX);
    if (filled) {
        const ScreenVertex v[4] = {sv(float(x), float(y), color), sv(float(x + w), float(y), color),
                                   sv(float(x), float(y + h), color), sv(float(x + w), float(y + h), color)};
        m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    } else {
        // Lines run through pixels rather than around them, so the outline's far side is the last
        // pixel inside: x = 10 and w = 5 gives 14, where the filled form has its edge at 15. The
        // fifth vertex repeats the first to close the loop.
        const float r = float(x + w - 1), b = float(y + h - 1);
        const ScreenVertex v[5] = {sv(float(x), float(y), color), sv(r, float(y), color), sv(r, b, color),
                                   sv(float(x), b, color), sv(float(x), float(y), color)};
        m_device->drawPrimitiveUP(PT_LINESTRIP, 4, v, sizeof(ScreenVertex));
    }
}

// Here u1 and v1 are the far coordinates themselves, whereas drawTextureRect and drawTextureQuad
// take extents to add to u and v.
void DirectGraphic::drawTexture(const TextureEntry* entry, int x, int y, float u0, float v0, float u1, float v1,
                                uint32_t color) {
    if (!entry) fatalError("DirectX", 77);
    const float right = float(x) + float(entry->imageWidth) - 1.0f;
    const float bottom = float(y) + float(entry->imageHeight) - 1.0f;
    // Skips pictures wholly off the left or top edge. A picture 256 wide at x = -255 has right = 0
    // and is skipped; at -254 it is drawn. The right and bottom screen edges are not tested.
    if (right <= 0 || bottom <= 0) return;
    setTexture(entry->texture);
    const ScreenVertex v[4] = {sv(float(x), float(y), color, u0, v0), sv(right, float(y), color, u1, v0),
                               sv(float(x), bottom, color, u0, v1), sv(right, bottom, color, u1, v1)};
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

void DirectGraphic::drawTextureRect(const TextureEntry* entry, int x, int y, uint32_t color, int width, int height,
                                    float u, float v, float du, float dv) {
    if (!entry) fatalError("DirectX", 77);
    // One zero side is enough to replace both sides and all four texture values: the whole picture
    // is then drawn at its own size, whatever u, v, du and dv were passed.
    if (width == 0 || height == 0) {
        width = int(entry->imageWidth);
        height = int(entry->imageHeight);
        u = v = 0;
        du = entry->textureWidth ? float(entry->imageWidth) / float(entry->textureWidth) : 0.0f;
        dv = entry->textureHeight ? float(entry->imageHeight) / float(entry->textureHeight) : 0.0f;
    }
    // The far edges stop half a pixel short. If x + width is 0 the edge is -0.5 and nothing is
    // drawn; at 1 it is 0.5 and the draw goes ahead.
    const float right = float(x + width) - 0.5f, bottom = float(y + height) - 0.5f;
    if (right < 0 || bottom < 0) return;
    setTexture(entry->texture);
    const ScreenVertex q[4] = {sv(float(x), float(y), color, u, v), sv(right, float(y), color, u + du, v),
                               sv(float(x), bottom, color, u, v + dv), sv(right, bottom, color, u + du, v + dv)};
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex));
}

// Takes a bare texture, so it can draw textures that have no entry, and a null one too. It uses
// the full x + w and y + h edges and submits the quad even if it is off the screen.
void DirectGraphic::drawTextureQuad(int x, int y, int w, int h, Texture* texture, uint32_t color, float u, float v,
                                    float du, float dv) {
    setTexture(texture);
    const ScreenVertex q[4] = {sv(float(x), float(y), color, u, v), sv(float(x + w), float(y), color, u + du, v),
                               sv(float(x), float(y + h), color, u, v + dv),
                               sv(float(x + w), float(y + h), color, u + du, v + dv)};
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex));
}

// Each piece: left, top, right, bottom, then (u, v) at its top-left, top-right,
// bottom-left and bottom-right corners.
void DirectGraphic::drawScreenQuads(const TextureEntry* entry, const float (*pieces)[12], int count, uint32_t color) {
    // Room for three pieces of six vertices; a caller with more pieces must enlarge this array
    // first.
    ScreenVertex v[18];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const float* p = pieces[i];
        const ScreenVertex tl = sv(p[0], p[1], color, p[4], p[5]), tr = sv(p[2], p[1], color, p[6], p[7]);
        const ScreenVertex bl = sv(p[0], p[3], color, p[8], p[9]), br = sv(p[2], p[3], color, p[10], p[11]);
        // Two triangles per piece, sharing the edge from top-right to bottom-left. Because a list
        // is used instead of a strip, separate pieces fit into one draw call. Giving each corner
        // its own coordinates is what lets a piece be stored turned.
        v[n++] = tl, v[n++] = tr, v[n++] = bl, v[n++] = bl, v[n++] = tr, v[n++] = br;
    }
    setTexture(entry->texture);
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(count * 2), v, sizeof(ScreenVertex));
}

// Unpacks a 1280 x 720 picture from a 1024 x 1024 texture at its natural size. The left 1024
// columns are stored upright in rows 0 to 719, and the remaining 256 columns lie turned a quarter
// below them, in rows 719 to 975.
void DirectGraphic::drawImage(const TextureEntry* entry, int x, int y, uint32_t color) {
    if (!entry) fatalError("DirectX", 77);
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves; moving the
    // quad by half a pixel lines them up, so the picture is not blurred.
    const float X = float(x) - 0.5f, Y = float(y) - 0.5f, t = 1.0f / 1024.0f;
    // In the second piece, moving right on the screen raises v from 719 to 975, 256 texels for 256
    // pixels, and moving down lowers u from 720 to 1, 719 texels for 719 rows. Both pieces
    // therefore stay at one texel per pixel.
    const float pieces[2][12] = {
        {X, Y, X + 1024, Y + 719, 0, 0, 1, 0, 0, 719 * t, 1, 719 * t},
        {X + 1024, Y, X + 1280, Y + 719, 720 * t, 719 * t, 720 * t, 975 * t, 1 * t, 719 * t, 1 * t, 975 * t},
    };
    drawScreenQuads(entry, pieces, 2, color);
    // The picture's last row is not stored: it is filled with the colour.
    setTexture(nullptr);
    const ScreenVertex row[4] = {sv(X, Y + 719, color), sv(X + 1280, Y + 719, color), sv(X, Y + 720, color),
                                 sv(X + 1280, Y + 720, color)};
    m_device->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, row, sizeof(ScreenVertex));
}

void DirectGraphic::drawImageScaled(const TextureEntry* entry, int x, int y, uint32_t color, float scale) {
    if (!entry) fatalError("DirectX", 77);
    // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
    if (!(scale > 0.0f)) return;
    if (entry->textureHeight == 512) {
        drawTexture800x600(entry, x, y, color, scale);
        return;
    }
    // As drawImage, with the 719 stored rows stretched over the whole height.
    const float X = float(x) - 0.5f, Y = float(y) - 0.5f, t = 1.0f / 1024.0f;
    // At scale 0.5 the seam lies 512 pixels from the left edge, the right edge at 640 and the
    // bottom at 360. Both pieces use the same split value, so no gap can open between them.
    const float split = X + 1024 * scale, right = X + 1280 * scale, bottom = Y + 720 * scale;
    const float pieces[2][12] = {
        {X, Y, split, bottom, 0, 0, 1, 0, 0, 719 * t, 1, 719 * t},
        {split, Y, right, bottom, 720 * t, 719 * t, 720 * t, 975 * t, 1 * t, 719 * t, 1 * t, 975 * t},
    };
    drawScreenQuads(entry, pieces, 2, color);
}

namespace {
// An entry made without the loader knows only its image size.
uint32_t loadedWidthOf(const TextureEntry& e) { return e.loadedWidth ? e.loadedWidth : e.imageWidth; }
uint32_t loadedHeightOf(const TextureEntry& e) { return e.loadedHeight ? e.loadedHeight : e.imageHeight; }
}  // namespace

// The loaded size is the only sign of packing, so a plain picture that happens to be 1024 x 1024
// or 1024 x 512 is treated as packed as well.
bool DirectGraphic::isPackedPicture(const TextureEntry& entry) {
    return loadedWidthOf(entry) == 1024 && (loadedHeightOf(entry) == 1024 || loadedHeightOf(entry) == 512);
}

void DirectGraphic::drawScreenPicture(const TextureEntry* entry, int x, int y, uint32_t color, float scale) {
    if (!entry) fatalError("DirectX", 77);
    if (!(scale > 0.0f)) return;
    if (!isPackedPicture(*entry)) {
        // The picture's own part of its texture, at its own size times the scale.
        const float w = float(loadedWidthOf(*entry)), h = float(loadedHeightOf(*entry));
        // A plain 1280 x 720 picture in a 2048 x 1024 texture gives du = 0.625 and dv = 0.703125,
        // which keeps the padding out of view. At scale 1.5 it is drawn 1920 x 1080.
        const float du = entry->textureWidth ? w / float(entry->textureWidth) : 0.0f;
        const float dv = entry->textureHeight ? h / float(entry->textureHeight) : 0.0f;
        drawTextureRect(entry, x, y, color, int(w * scale), int(h * scale), 0.0f, 0.0f, du, dv);
    } else if (scale != 1.0f) {
        drawImageScaled(entry, x, y, color, scale);
    } else if (entry->textureHeight == 512) {
        // At scale 1 the pixel-exact unpackers are used. The texture height tells the two packings
        // apart here, as it does inside drawImageScaled.
        drawTexture512(entry, x, y, color);
    } else {
        drawImage(entry, x, y, color);
    }
}

// Unpacks an 800 x 600 picture from a 1024 x 512 texture. The top 512 rows are stored upright in
// columns 0 to 800; the last 88 rows are cut into two halves 400 wide, each turned a quarter and
// placed in columns 800 to 888 and 888 to 976.
void DirectGraphic::drawTexture512(const TextureEntry* entry, int x, int y, uint32_t color) {
    if (!entry) fatalError("DirectX", 77);
    const float X = float(x) - 0.5f, Y = float(y) - 0.5f, t = 1.0f / 1024.0f, s = 1.0f / 512.0f;
    // In the turned halves, moving right raises v from 0 to 400 and moving down lowers u by 88,
    // for example from 888 to 800, so the scale stays one to one.
    const float pieces[3][12] = {
        {X, Y + 512, X + 400, Y + 600, 888 * t, 0, 888 * t, 400 * s, 800 * t, 0, 800 * t, 400 * s},
        {X + 400, Y + 512, X + 800, Y + 600, 976 * t, 0, 976 * t, 400 * s, 888 * t, 0, 888 * t, 400 * s},
        {X, Y, X + 800, Y + 512, 0, 0, 800 * t, 0, 0, 1, 800 * t, 1},
    };
    drawScreenQuads(entry, pieces, 3, color);
}

// Uses the same layout as drawTexture512 but multiplies the screen positions by the scale.
void DirectGraphic::drawTexture800x600(const TextureEntry* entry, int x, int y, uint32_t color, float scale) {
    if (!entry) fatalError("DirectX", 77);
    const float X = float(x), Y = float(y), t = 1.0f / 1024.0f, s = 1.0f / 512.0f;
    // Half a pixel is added to the scaled edges while x and y stay as given. At scale 1.2 the
    // picture ends at 960.5 and 720.5, and the upright part meets the turned strip at 614.9.
    const float A = 800 * scale + 0.5f, B = 512 * scale + 0.5f, C = 600 * scale + 0.5f, D = 400 * scale + 0.5f;
    const float pieces[3][12] = {
        {X, Y, X + A, Y + B, 0, 0, 800 * t, 0, 0, 1, 800 * t, 1},
        {X, Y + B, X + A / 2, Y + C, 888 * t, 0, 888 * t, 400 * s, 800 * t, 0, 800 * t, 400 * s},
        {X + D, Y + B, X + A, Y + C, 976 * t, 0, 976 * t, 400 * s, 888 * t, 0, 888 * t, 400 * s},
    };
    drawScreenQuads(entry, pieces, 3, color);
}

// Expects three vertices per triangle, already in screen space. A count of zero or less returns
// before any state is touched.
void DirectGraphic::drawTriangles(const ScreenVertex* vertices, int triangles, Texture* texture) {
    if (triangles <= 0) return;
    setTexture(texture);
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(triangles), vertices, sizeof(ScreenVertex));
}

void DirectGraphic::drawTrianglesTex(const ScreenVertex* vertices, int triangles, const TextureEntry* entry) {
    if (triangles <= 0) return;
    // A null entry means untextured triangles, not an error as in the picture draws.
    setTexture(entry ? entry->texture : nullptr);
    m_device->setFVF(FVF_SCREENVERTEX);
    m_device->drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(triangles), vertices, sizeof(ScreenVertex));
}

namespace {
// Logical pixels for 3D vertices: an orthographic camera over the screen.
struct Transform3D {
    // Holds the caller's matrices while a 3D draw replaces them. The view matrix is not among
    // them, so the one set by the draw stays in force afterwards.
    Matrix world, projection;
};
}  // namespace

// Draws world-space vertices as if they were logical pixels. count is the number of primitives, so
// a triangle list needs three times as many vertices.
void DirectGraphic::drawVertexList(const Vertex3D* vertices, int count, const TextureEntry* entry, PrimitiveType type) {
    Transform3D saved;
    m_device->getTransform(TS_WORLD, saved.world);
    m_device->getTransform(TS_PROJECTION, saved.projection);
    // Top is 0 and bottom is 720, so y grows downward as in the 2D draws. With the camera at z =
    // -50 and a depth range of 0 to 1000, vertices with z from -50 to 950 are visible; z = 0 lands
    // at depth 0.05.
    m_device->setTransform(TS_PROJECTION, matrixOrthoOffCenterLH(0, 1280, 720, 0, 0, 1000));
    m_device->setTransform(TS_VIEW, matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0}));
    m_device->setTransform(TS_WORLD, matrixIdentity());
    m_device->setFVF(FVF_VERTEX3D);
    setTexture(entry ? entry->texture : nullptr);
    // A failed draw is only logged, so the matrices below are still restored.
    if (count > 0 && failed(m_device->drawPrimitiveUP(type, uint32_t(count), vertices, sizeof(Vertex3D))))
        g_message.info("drawVertexList draw error");
    m_device->setTransform(TS_PROJECTION, saved.projection);
    m_device->setTransform(TS_WORLD, saved.world);
}

void DirectGraphic::drawVertexBuffer(int id, int triangles, const TextureEntry* entry) {
    // Returns before the entry is checked, so an empty draw may come with a null entry; with
    // triangles to draw, an entry is required.
    if (triangles == 0) return;
    Transform3D saved;
    m_device->getTransform(TS_WORLD, saved.world);
    m_device->getTransform(TS_PROJECTION, saved.projection);
    m_device->setTransform(TS_PROJECTION, matrixOrthoOffCenterLH(0, 1280, 720, 0, 0, 1000));
    m_device->setTransform(TS_VIEW, matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0}));
    m_device->setTransform(TS_WORLD, matrixIdentity());
    m_device->setFVF(FVF_VERTEX3D);
    if (!entry) fatalError("DirectX", 77);
    setTexture(entry->texture);
    // The vertices must be laid out as Vertex3D from the start of the buffer. The stream stays
    // bound after the draw, which releaseVertexBuffer allows for.
    m_device->setStreamSource(0, getVertexBuffer(id), 0, sizeof(Vertex3D));
    if (failed(m_device->drawPrimitive(PT_TRIANGLELIST, 0, uint32_t(triangles))))
        g_message.info("drawVertexBuffer draw error");
    m_device->setTransform(TS_PROJECTION, saved.projection);
    m_device->setTransform(TS_WORLD, saved.world);
}

// ----- surfaces --------------------------------------------------------------

Surface* DirectGraphic::createSurface(int width, int height, Format format) {
    Surface* s = nullptr;
    // The sizes are tested while still signed, because a negative one would become a huge number
    // in the cast. The surface is in system memory, so it can be locked, and the caller must
    // release it.
    if (width <= 0 || height <= 0 ||
        failed(m_device->createOffscreenPlainSurface(uint32_t(width), uint32_t(height), format, POOL_SYSTEMMEM, &s))) {
        fatalErrorMessage("DirectX", 110, "width:%d height:%d format:%d pool:%d", width, height, int(format),
                          int(POOL_SYSTEMMEM));
    }
    return s;
}

void DirectGraphic::clearSurface(Surface* surface) {
    LockedRect lr;
    if (!surface || failed(surface->lockRect(lr, nullptr, 0))) g_message.fatalText("clearSurface error");
    const SurfaceDesc d = surface->getDesc();
    // Clears whole rows by pitch, padding included, using storageRows for the number of rows the
    // format keeps in memory. Alpha becomes 0 too.
    std::memset(lr.bits, 0, size_t(lr.pitch) * storageRows(d.format, d.height));
    surface->unlockRect();
}

// Copies the top-left part of one surface to another without converting pixels, so on the locking
// path both must use the same number of bytes per pixel. It copes with sources in video memory,
// which cannot simply be locked.
void DirectGraphic::copySurface(Surface* source, Surface* dest, int width, int height) {
    const SurfaceDesc sd = source->getDesc(), dd = dest->getDesc();
    // getRenderTargetData demands equal size and format and a system-memory destination. When all
    // that holds, one call copies the whole surface and width and height are not consulted.
    if (sd.pool == POOL_DEFAULT && dd.pool == POOL_SYSTEMMEM && sd.format == dd.format && sd.width == dd.width &&
        sd.height == dd.height) {
        const Result r = m_device->getRenderTargetData(source, dest);
        if (failed(r)) g_message.fatal("copySurface:%d", int(r));
        return;
    }
    // Clamps the area to both surfaces, so asking for too much copies only what exists on each
    // side.
    width = std::min({width, int(dd.width), int(sd.width)});
    height = std::min({height, int(dd.height), int(sd.height)});
    if (width <= 0 || height <= 0) return;
    // The two 32-bit formats count as 4 bytes per pixel and everything else as 2.
    const bool wide = sd.format == FMT_A8R8G8B8 || sd.format == FMT_X8R8G8B8;
    const int rowBytes = width * (wide ? 4 : 2);
    LockedRect dl;
    if (failed(dest->lockRect(dl, nullptr, 0))) fatalError("DirectX", 116);
    Surface* temp = nullptr;
    Surface* from = source;
    if (sd.pool == POOL_DEFAULT) {
        // The transfer out of video memory works on whole surfaces, so the temporary copy takes
        // the source's full size and format even if a small part is wanted. For a 2048 x 2048
        // frame all of it is fetched to copy 1280 x 720.
        temp = createSurface(int(sd.width), int(sd.height), sd.format);
        const Result r = m_device->getRenderTargetData(source, temp);
        if (failed(r))
            g_message.fatal("copySurface2:%d (w:%d h:%d) src(w:%d h:%d) dst(w:%d h:%d)", int(r), width, height,
                            int(sd.width), int(sd.height), int(dd.width), int(dd.height));
        from = temp;
    }
    LockedRect sl;
    if (failed(from->lockRect(sl, nullptr, LOCK_READONLY))) fatalError("DirectX", 117);
    // One block copy is right only if neither surface pads its rows. A 1280 wide 32-bit area has
    // 5120 bytes per row, but inside a 2048 wide surface the rows are at least 8192 bytes apart,
    // so it goes row by row.
    if (dl.pitch == rowBytes && sl.pitch == rowBytes) {
        std::memcpy(dl.bits, sl.bits, size_t(height) * size_t(rowBytes));
        Logger::print(&g_mainLog, "copySurface all :%d", height * rowBytes);
    } else {
        Logger::print(&g_mainLog, "copySurface line byte:%d width:%d height:%d dstpitch:%d srcpitch:%d", rowBytes,
                      width, height, dl.pitch, sl.pitch);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<char*>(dl.bits) + size_t(y) * dl.pitch,
                        static_cast<const char*>(sl.bits) + size_t(y) * sl.pitch, size_t(rowBytes));
    }
    from->unlockRect();
    dest->unlockRect();
    if (temp) temp->release();
}

// Fills the texture's top level from the surface's corner. copySurface clamps the size, so a
// surface larger than the texture is cut off rather than overrunning it.
void DirectGraphic::copySurfaceToTexture(Surface* surface, Texture* texture) {
    Surface* level = nullptr;
    texture->getSurfaceLevel(0, &level);
    const SurfaceDesc d = surface->getDesc();
    copySurface(surface, level, int(d.width), int(d.height));
    level->release();
}

// Reads whatever is render target 0 at the moment of the call, at that target's full size, and
// returns a copy that the caller must release.
Surface* DirectGraphic::getBackBufferSurface() {
    Surface* target = nullptr;
    const Result r = m_device->getRenderTarget(0, &target);
    if (failed(r))
        g_message.fatal(r == ERR_INVALIDCALL ? "getBackBufferSurface error 1" : "getBackBufferSurface error 2");
    const SurfaceDesc d = target->getDesc();
    Surface* copy = createSurface(int(d.width), int(d.height), m_frameTarget ? FMT_A8R8G8B8 : FMT_X8R8G8B8);
    copySurface(target, copy, int(d.width), int(d.height));
    target->release();
    return copy;
}

Surface* DirectGraphic::captureScreenSurface() {
    if (!m_frameTarget) return getBackBufferSurface();
    Surface* level = nullptr;
    const Result r = m_frameTarget->texture->getSurfaceLevel(0, &level);
    if (failed(r)) g_message.fatal("captureScreenSurface :%d", int(r));
    // The logical screen: the top-left 1280 x 720 of the frame.
    Surface* copy = createSurface(m_width, m_height, level->getDesc().format);
    copySurface(level, copy, m_width, m_height);
    level->release();
    return copy;
}

void DirectGraphic::storeScreen() {
    Surface* source = nullptr;
    Result r;
    if (m_frameTarget) r = m_frameTarget->texture->getSurfaceLevel(0, &source);
    else r = m_device->getBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &source);
    if (failed(r)) fatalError("DirectX", 56);
    // The stored screen must already exist. Its contents are overwritten, and makeThumbnail reads
    // them later, after the frame itself may have changed.
    copySurface(source, m_storedScreen, m_width, m_height);
    source->release();
}

void DirectGraphic::makeThumbnail() {
    Surface* surface = createSurface(m_width, m_height, m_backBufferFormat);
    const Rect rect{0, 0, kThumbnailWidth, kThumbnailHeight};
    // The whole stored screen is shrunk into the top-left 256 x 144 of the work surface; from 1280
    // x 720 that is exactly a fifth each way. Just that rectangle is encoded below.
    loadSurfaceFromSurface(surface, &rect, m_storedScreen, nullptr);
    std::vector<uint8_t> png;
    // The size is zeroed before encoding, so after a failure or an oversized PNG it reads 0,
    // although the buffer still holds its earlier bytes.
    m_thumbnailSize = 0;
    if (failed(saveSurfaceToPngMemory(surface, &rect, png))) {
        g_mainLog.writeLine("makeThumbnail: PNG encoding failed");
    } else if (png.size() > m_thumbnail.size()) {
        Logger::print(&g_mainLog, "makeThumbnail: PNG of %d bytes does not fit the %d-byte buffer", int(png.size()),
                      int(m_thumbnail.size()));
    } else {
        std::memcpy(m_thumbnail.data(), png.data(), png.size());
        m_thumbnailSize = int(png.size());
    }
    surface->release();
}

bool DirectGraphic::writeScreenImageToFile(const std::string& prefix) {
    // The logical screen from the frame (the back buffer in low-memory mode).
    Surface* copy = nullptr;
    if (m_frameTarget) {
        Surface* level = nullptr;
        const Result r = m_frameTarget->texture->getSurfaceLevel(0, &level);
        if (failed(r)) g_message.fatal("writeScreenImageToFile error 1");
        // The format has no alpha channel, so the frame's leftover alpha does not count as
        // transparency in the picture.
        copy = createSurface(m_width, m_height, FMT_X8R8G8B8);
        copySurface(level, copy, m_width, m_height);
        level->release();
    } else {
        Surface* target = nullptr;
        const Result r = m_device->getRenderTarget(0, &target);
        if (failed(r))
            g_message.fatal(r == ERR_INVALIDCALL ? "writeScreenImageToFile error 1" : "writeScreenImageToFile error 2");
        const SurfaceDesc d = target->getDesc();
        // Unlike the branch above, this calls getRenderTargetData directly, so the copy must match
        // the target's size and format exactly; the cut to the logical screen happens when saving.
        copy = createSurface(int(d.width), int(d.height), d.format);
        if (failed(m_device->getRenderTargetData(target, copy)))
            fatalErrorMessage("DirectX", 110, "width:%d height:%d format:%d pool:%d", int(d.width), int(d.height),
                              int(d.format), int(POOL_SYSTEMMEM));
        target->release();
    }
    // Free names are looked for in the folder written to.
    const bool user = g_application && g_application->isUserMode();
    const std::string folder =
        user ? g_application->getUserPath("capture", "") : joinPath(g_fileManager.getBaseDir(), "capture");
    std::error_code ec;
    // An error here is not checked on the spot; if the folder cannot be made, the save below fails
    // and is logged.
    std::filesystem::create_directories(platform::toNativePath(folder), ec);
    char name[64];
    for (int n = 0; n <= 99999; ++n) {
        // Numbers are padded to four digits and grow to five: with prefix "shot", 7 gives
        // shot0007.png and 12345 gives shot12345.png. The 64-byte buffer leaves room for a prefix
        // of 54 bytes with a five-digit number.
        std::snprintf(name, sizeof name, "%s%04d.png", prefix.c_str(), n);
        const std::string path = user ? g_application->getUserPath("capture", name) : joinPath(folder, name);
        const std::string native = platform::toNativePath(path);
        // The search starts at 0 on each call, so a gap left by a deleted capture is filled first.
        // If all 100000 names are taken, the loop ends without writing.
        if (std::filesystem::exists(native, ec)) continue;
        // In low-memory mode the copy may be smaller or larger than the logical screen, so the
        // saved area is the smaller of the two on each side.
        const Rect rect{0, 0, std::min(m_width, int(copy->getDesc().width)),
                        std::min(m_height, int(copy->getDesc().height))};
        if (failed(saveSurfaceToPngFile(copy, &rect, native)))
            Logger::print(&g_mainLog, "writeScreenImageToFile: cannot write %s", path.c_str());
        // One attempt is made, on the first free name. A failed write is logged and also ends the
        // loop, and the method returns true in either case.
        break;
    }
    copy->release();
    return true;
}
