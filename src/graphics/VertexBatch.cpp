/*
 * Collects quads in a map and copies them into one device buffer, which draw submits as a triangle
 * list. add and clear raise dirty, but draw does not look at that flag, so the owner calls rebuild
 * after its changes and before drawing. The batch owns its buffer through vertexBufferId, where -1
 * means none.
 */
#include "graphics/VertexBatch.h"

#include <cstring>

#include "core/FatalError.h"
#include "core/Globals.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"

VertexBatch::~VertexBatch() {
    if (vertexBufferId != -1) m_graphic.releaseVertexBuffer(vertexBufferId);
}

int VertexBatch::add(const gfx::ScreenVertex* six) {
    const int key = ++lastKey;
    Quad& q = quads[key];
    std::memcpy(q.data(), six, sizeof(Quad));
    vertexCount += 6;
    dirty = true;
    return key;
}

void VertexBatch::clear() {
    // lastKey stays as it is, so keys handed out before are not given to later quads.
    quads.clear();
    vertexCount = 0;
    if (vertexBufferId != -1) m_graphic.releaseVertexBuffer(vertexBufferId);
    vertexBufferId = -1;
    dirty = true;
}

void VertexBatch::rebuild() {
    if (vertexCount <= 0) return;
    if (vertexBufferId != -1) m_graphic.releaseVertexBuffer(vertexBufferId);
    gfx::VertexBuffer* vb = nullptr;
    const uint32_t bytes = uint32_t(vertexCount) * sizeof(gfx::ScreenVertex);
    vertexBufferId = m_graphic.createVertexBuffer(bytes, gfx::FVF_SCREENVERTEX, &vb, dynamic);
    void* data = nullptr;
    if (!vb || gfx::failed(vb->lock(0, bytes, &data, 0))) return;
    auto* out = static_cast<gfx::ScreenVertex*>(data);
    // The map runs in ascending key order, so quads are drawn in the order they were added.
    for (const auto& [key, quad] : quads) {
        std::memcpy(out, quad.data(), sizeof(Quad));
        out += 6;
    }
    vb->unlock();
    dirty = false;
}

void VertexBatch::draw() {
    if (vertexCount <= 0 || vertexBufferId == -1) return;
    DirectGraphic* g = &m_graphic;
    gfx::Device* device = g->getDevice();
    device->setFVF(gfx::FVF_SCREENVERTEX);
    // With image number -1 or no image layer, the quads are drawn with no texture bound.
    TextureEntry* entry = imageNumber == -1 || !g_imageLayer ? nullptr : g_imageLayer->getImageTexture(imageNumber);
    g->setTexture(entry ? entry->texture : nullptr);
    device->setStreamSource(0, g->getVertexBuffer(vertexBufferId), 0, sizeof(gfx::ScreenVertex));
    if (gfx::failed(device->drawPrimitive(gfx::PT_TRIANGLELIST, 0, uint32_t(vertexCount / 3))))
        fatalError("DirectX", 148);
}
