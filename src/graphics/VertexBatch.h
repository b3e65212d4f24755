#pragma once
// Keyed quads kept in a device vertex buffer: filled once, drawn with one call
// each frame.
#include <array>
#include <cstdint>
#include <map>

#include "platform/gfx/Types.h"

class DirectGraphic;

class VertexBatch {
public:
    using Quad = std::array<gfx::ScreenVertex, 6>;

    explicit VertexBatch(DirectGraphic& graphic) : m_graphic(graphic) {}
    ~VertexBatch();
    VertexBatch(const VertexBatch&) = delete;
    VertexBatch& operator=(const VertexBatch&) = delete;

    // Stores a quad (two triangles) under the next key.
    int add(const gfx::ScreenVertex* six);
    // Refills the vertex buffer from the quads in key order.
    void rebuild();
    void draw();
    // Empties the quads and releases the buffer.
    void clear();

    std::map<int, Quad> quads;
    int vertexBufferId = -1;
    int vertexCount = 0;
    int lastKey = 0;
    int imageNumber = -1;  // the picture bound when drawing, -1 for none
    bool dynamic = false;
    bool dirty = false;

private:
    DirectGraphic& m_graphic;
};
