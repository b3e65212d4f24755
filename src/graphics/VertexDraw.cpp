/*
 * Appends quads and triangles to vectors used as reusable storage: the counts say how much is
 * filled, the vector size how much is allocated. A reset therefore keeps the memory, and later
 * calls overwrite the old vertices.
 */
#include "graphics/VertexDraw.h"

namespace {
// Both lists grow to the vertex count + 506 once fewer than six spare vertices remain.
template <class V>
V* growList(std::vector<V>& list, int& vertexCount, int& primitiveCount, int triangles = 2) {
    // At 504 vertices, a list of 506 is resized to 1010. A resize may move the storage, so a
    // pointer returned earlier holds only until the next append.
    if (int(list.size()) <= vertexCount + 6) list.resize(std::size_t(vertexCount + 506));
    V* at = list.data() + vertexCount;
    vertexCount += 3 * triangles;
    primitiveCount += triangles;
    return at;
}
}  // namespace

gfx::Vertex3D* VertexDraw::grow() { return growList(vertices, vertexCount, primitiveCount); }

gfx::Vertex3D* VertexDraw::reserveQuad() { return grow(); }

int VertexDraw::addGradientQuad(float x, float y, float w, float h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br,
                                float u, float v, float du, float dv) {
    // Read before growing, which already moves the count past the new vertices.
    const int first = vertexCount;
    gfx::Vertex3D* q = grow();
    const gfx::Vertex3D TL{x, y, 0, tl, u, v}, TR{x + w, y, 0, tr, u + du, v};
    const gfx::Vertex3D BL{x, y + h, 0, bl, u, v + dv}, BR{x + w, y + h, 0, br, u + du, v + dv};
    // The triangles share the BL-TR edge and have the same winding, so culling treats both halves
    // alike.
    q[0] = TL, q[1] = TR, q[2] = BL, q[3] = BL, q[4] = TR, q[5] = BR;
    return first;
}

int VertexDraw::addQuad(float x, float y, float w, float h, uint32_t color, float u, float v, float du, float dv) {
    return addGradientQuad(x, y, w, h, color, color, color, color, u, v, du, dv);
}

int Vertex2DDraw::addQuad(const gfx::ScreenVertex& tl, const gfx::ScreenVertex& tr, const gfx::ScreenVertex& bl,
                          const gfx::ScreenVertex& br) {
    const int first = vertexCount;
    gfx::ScreenVertex* q = growList(vertices, vertexCount, primitiveCount);
    q[0] = tl, q[1] = tr, q[2] = bl, q[3] = bl, q[4] = tr, q[5] = br;
    return first;
}

int Vertex2DDraw::addTriangle(const gfx::ScreenVertex& a, const gfx::ScreenVertex& b, const gfx::ScreenVertex& c) {
    const int first = vertexCount;
    gfx::ScreenVertex* t = growList(vertices, vertexCount, primitiveCount, 1);
    t[0] = a, t[1] = b, t[2] = c;
    return first;
}
