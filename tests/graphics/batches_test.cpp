// Vertex lists, the vertex batch, the tiled frame, the window skin and split
// textures over the recording device.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Globals.h"
#include "graphics/SplitTexture.h"
#include "graphics/TiledFrame.h"
#include "graphics/VertexDraw.h"
#include "graphics/WindowImageDraw.h"
#include "platform/gfx/Image.h"
#include "support/media/graphics_env.h"

using namespace gfx;
using testsupport::GraphicsEnv;

namespace {

TEST(VertexLists, GrowBy506AndCountTwoTrianglesPerQuad) {
    VertexDraw list;
    EXPECT_EQ(list.addQuad(1, 2, 10, 20, 0xFF00FF00, 0, 0, 0.5f, 0.25f), 0);
    EXPECT_EQ(list.getCapacity(), 506);
    EXPECT_EQ(list.primitiveCount, 2);
    const Vertex3D* v = list.getVertices();
    // (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right)
    EXPECT_FLOAT_EQ(v[1].x, 11);
    EXPECT_FLOAT_EQ(v[2].y, 22);
    EXPECT_FLOAT_EQ(v[5].u, 0.5f);
    EXPECT_FLOAT_EQ(v[5].v, 0.25f);
    EXPECT_EQ(v[3].x, v[2].x);
    for (int i = 1; i < 84; ++i) list.addQuad(0, 0, 1, 1, 0, 0, 0, 1, 1);
    EXPECT_EQ(list.vertexCount, 504);
    EXPECT_EQ(list.getCapacity(), 506);
    list.addQuad(0, 0, 1, 1, 0, 0, 0, 1, 1);  // 504 + 6 no longer fits
    EXPECT_EQ(list.getCapacity(), 1010);

    Vertex2DDraw screen;
    const ScreenVertex tl{0, 0, 0, 1, 1, 0, 0}, tr{1, 0, 0, 1, 2, 0, 0}, bl{0, 1, 0, 1, 3, 0, 0},
        br{1, 1, 0, 1, 4, 0, 0};
    EXPECT_EQ(screen.addQuad(tl, tr, bl, br), 0);
    const uint32_t order[6] = {1, 2, 3, 3, 2, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(screen.getVertices()[i].color, order[i]);
    // A triangle goes in as it is given, after the quad.
    EXPECT_EQ(screen.addTriangle(br, tl, tr), 6);
    EXPECT_EQ(screen.vertexCount, 9);
    EXPECT_EQ(screen.primitiveCount, 3);
    const uint32_t triangle[3] = {4, 1, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen.getVertices()[6 + i].color, triangle[i]);
    // Triangles grow the list as quads do.
    for (int i = 3; i < 200; ++i) screen.addTriangle(tl, tr, bl);
    EXPECT_EQ(screen.vertexCount, 600);
    EXPECT_GE(screen.getCapacity(), 600);
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 64 x 64 skin and a 64 x 64 tile sheet.
        env.writePng("image", "skin.png", testsupport::solid(64, 64, 0xFFFFFFFF), 64, 64);
        ASSERT_TRUE(env.start());
        d = env.recordingDevice();
        d->clearLog();
    }
    GraphicsEnv env{"[window]\nlarge=0\n"};
    RecordingDevice* d = nullptr;
};

TEST_F(BatchTest, TiledFrameLaysOutItsBorderAndInnerTiles) {
    TiledFrame frame(env.graphics());
    frame.width = 3;
    frame.height = 2;
    frame.x = 100;
    frame.y = 50;
    frame.update();
    const int expect[4][5] = {{0, 1, 1, 1, 2}, {4, 5, 5, 5, 6}, {4, 5, 5, 5, 6}, {8, 9, 9, 9, 10}};
    ASSERT_EQ(frame.batch.quads.size(), 20u);
    int i = 0;
    for (const auto& [key, q] : frame.batch.quads) {
        const int row = i / 5, col = i % 5, tile = expect[row][col];
        EXPECT_FLOAT_EQ(q[0].x, float(100 + 16 * col)) << i;
        EXPECT_FLOAT_EQ(q[0].y, float(50 + 16 * row)) << i;
        EXPECT_FLOAT_EQ(q[0].u, float(tile % 4) * 0.25f) << i;
        EXPECT_FLOAT_EQ(q[0].v, float(tile / 4) * 0.25f) << i;
        EXPECT_FLOAT_EQ(q[4].x - q[0].x, 16);  // bottom-right
        ++i;
    }
    EXPECT_FALSE(frame.batch.dirty);
    frame.batch.imageNumber = -1;
    d->clearLog();
    frame.draw();
    ASSERT_EQ(d->draws.size(), 1u);
    EXPECT_EQ(d->draws[0].primitives, 40u);
    const auto* first = reinterpret_cast<const ScreenVertex*>(d->draws[0].vertices.data());
    EXPECT_FLOAT_EQ(first[0].x, 100);  // the buffer holds the quads in key order

    // Rebuilding keeps a single buffer alive.
    const size_t buffers = env.graphics().getVertexBufferCount();
    frame.update();
    EXPECT_EQ(env.graphics().getVertexBufferCount(), buffers);
}

TEST_F(BatchTest, AnEmptyBatchDrawsNothing) {
    VertexBatch batch(env.graphics());
    batch.rebuild();
    batch.draw();
    EXPECT_TRUE(d->draws.empty());
    EXPECT_EQ(batch.vertexBufferId, -1);
}

TEST_F(BatchTest, WindowSkinLayout) {
    struct Case {
        int size, unit, corner, step, count;
    } cases[] = {
        {200, 64, 17, 33, 5},  // spare width spread over the steps and corners
        {100, 64, 16, 34, 2},
        {20, 64, 10, 20, 0},  // below half the unit: two corners, no middle
        {1, 64, 0, 1, 1},     // a sliver: the whole width becomes one middle step
    };
    for (const auto& c : cases) {
        const auto a = WindowImageDraw::layoutAxis(c.size, c.unit);
        EXPECT_EQ(a.corner, c.corner) << c.size;
        EXPECT_EQ(a.step, c.step) << c.size;
        EXPECT_EQ(a.count, c.count) << c.size;
    }
    WindowImageDraw skin(env.graphics(), "skin");
    EXPECT_EQ(skin.getUnit(), 64);
    std::vector<ScreenVertex> v;
    skin.layout(v, 10, 20, 200, 100, 0xFF808080);
    ASSERT_EQ(v.size(), 54u);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[53].x, 9.5f + 199);  // bottom-right corner of the last piece
    EXPECT_FLOAT_EQ(v[53].y, 19.5f + 100);
    EXPECT_FLOAT_EQ(v[53].u, 1.0f);

    // Nothing to lay out for an empty size; nothing to draw without a skin.
    v.clear();
    skin.layout(v, 0, 0, 0, 50, 0xFFFFFFFF);
    EXPECT_TRUE(v.empty());
    WindowImageDraw missing(env.graphics(), "nothere");
    EXPECT_EQ(missing.getImageNumber(), -1);
    EXPECT_EQ(missing.getUnit(), 0);
    missing.layout(v, 0, 0, 100, 100, 0xFFFFFFFF);
    EXPECT_TRUE(v.empty());
    d->clearLog();
    missing.drawNow(0, 0, 100, 100);
    skin.drawNow(0, 0, 100, 100);
    ASSERT_EQ(d->draws.size(), 1u);
    EXPECT_EQ(d->draws[0].primitives, 18u);
}

TEST_F(BatchTest, SplitTextureLoadsNumberedTilesRowByRow) {
    // 16 x 16 DXT1 tiles are enough to check names and positions.
    std::vector<uint8_t> dds(128 + 16 * 8, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    put(12, 16);
    put(16, 16);
    put(76, 32);
    put(80, 0x4);
    put(84, FMT_DXT1);
    for (int i = 1; i <= 6; ++i) env.writeFile("image", SplitTexture::tileName("bg", i), dds);
    EXPECT_EQ(SplitTexture::tileName("bg", 6), "bg_06.dds");
    SplitTexture split(env.graphics(), "bg", 1280, 720);
    EXPECT_EQ(split.getColumns(), 3);
    EXPECT_EQ(split.getRows(), 2);
    d->clearLog();
    split.draw(0, 0);
    ASSERT_EQ(d->draws.size(), 6u);
    const float at[6][2] = {{0, 0}, {512, 0}, {1024, 0}, {0, 512}, {512, 512}, {1024, 512}};
    for (int i = 0; i < 6; ++i) {
        const auto* v = reinterpret_cast<const ScreenVertex*>(d->draws[size_t(i)].vertices.data());
        EXPECT_FLOAT_EQ(v[0].x, at[i][0]);
        EXPECT_FLOAT_EQ(v[0].y, at[i][1]);
        EXPECT_FLOAT_EQ(v[3].x, at[i][0] + 16 - 0.5f);
    }
    const size_t textures = env.graphics().getTextureCount();
    split.reload();
    EXPECT_EQ(env.graphics().getTextureCount(), textures);
}

}  // namespace
