#pragma once
// A frame of 16 x 16 tiles from a 4 x 4 tile sheet around width x height inner
// tiles, kept in a vertex batch. The owner chooses the picture (batch.imageNumber).
#include "graphics/VertexBatch.h"

class TiledFrame {
public:
    static constexpr int kTile = 16;

    explicit TiledFrame(DirectGraphic& graphic) : batch(graphic) {}

    // Rebuilds the quads and the buffer at the position and size.
    void update();
    void draw() { batch.draw(); }

    int width = 0, height = 0;  // inner tiles
    VertexBatch batch;
    int x = 0, y = 0;

private:
    void addTile(int tile, int tx, int ty);
};
