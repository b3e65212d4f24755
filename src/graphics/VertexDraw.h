#pragma once
// Growable vertex lists that widgets and effects fill with quads and hand to the
// device in one call: VertexDraw over 3D vertices (drawn with
// DirectGraphic::drawVertexList), Vertex2DDraw over screen vertices (drawn with
// DirectGraphic::drawTrianglesTex). Owners set the counts back to 0 between frames.
#include <cstdint>
#include <vector>

#include "platform/gfx/Types.h"

class VertexDraw {
public:
    VertexDraw() = default;
    virtual ~VertexDraw() = default;

    // Two triangles (top-left, top-right, bottom-left), (bottom-left, top-right,
    // bottom-right); returns the index of the first vertex.
    int addQuad(float x, float y, float w, float h, uint32_t color, float u, float v, float du, float dv);
    int addGradientQuad(float x, float y, float w, float h, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                        uint32_t bottomRight, float u, float v, float du, float dv);
    // Six new vertices for the caller to fill.
    gfx::Vertex3D* reserveQuad();
    void reset() { primitiveCount = vertexCount = 0; }

    const gfx::Vertex3D* getVertices() const { return vertices.data(); }
    int getCapacity() const { return int(vertices.size()); }

    int primitiveCount = 0;
    int vertexCount = 0;

private:
    gfx::Vertex3D* grow();
    std::vector<gfx::Vertex3D> vertices;
};

class Vertex2DDraw {
public:
    Vertex2DDraw() = default;
    virtual ~Vertex2DDraw() = default;

    // Appends the four corners as (top-left, top-right, bottom-left, bottom-left,
    // top-right, bottom-right); returns the index of the first new vertex.
    int addQuad(const gfx::ScreenVertex& topLeft, const gfx::ScreenVertex& topRight,
                const gfx::ScreenVertex& bottomLeft, const gfx::ScreenVertex& bottomRight);
    // Appends one triangle as it is given; returns the index of its first vertex.
    int addTriangle(const gfx::ScreenVertex& a, const gfx::ScreenVertex& b, const gfx::ScreenVertex& c);
    void reset() { primitiveCount = vertexCount = 0; }

    const gfx::ScreenVertex* getVertices() const { return vertices.data(); }
    int getCapacity() const { return int(vertices.size()); }

    int primitiveCount = 0;
    int vertexCount = 0;

private:
    std::vector<gfx::ScreenVertex> vertices;
};
