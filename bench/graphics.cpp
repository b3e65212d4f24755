// A frame of many textured quads: through VertexBatch and DirectGraphic's frame,
// and the same quads drawn by a minimal raw OpenGL loop into a framebuffer of
// the same size, side by side in the same run. Prints both and their ratio.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/VertexBatch.h"
#include "harness/BenchWindow.h"
#include "harness/RawFrame.h"
#include "harness/SideBySide.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kColumns = 50, kRows = 40, kSide = 24;  // 2000 quads
constexpr int kTexture = 32;

std::vector<uint8_t> picture() {
    std::vector<uint32_t> px(kTexture * kTexture);
    for (int i = 0; i < kTexture * kTexture; ++i) px[size_t(i)] = 0xC0000000U | uint32_t(i * 2654435761U) >> 8;
    std::vector<uint8_t> png;
    gfx::encodePng(px.data(), kTexture, kTexture, kTexture, true, png);
    return png;
}

class BytesLoader : public ImageListener {
public:
    std::unique_ptr<char[]> loadImageData(const std::string&, int* size) override {
        const auto png = picture();
        auto bytes = std::make_unique<char[]>(png.size());
        std::memcpy(bytes.get(), png.data(), png.size());
        *size = int(png.size());
        return bytes;
    }
};

// The quads as six screen vertices each, with the system's half-pixel offsets.
std::vector<gfx::ScreenVertex> quads() {
    std::vector<gfx::ScreenVertex> v;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float x = float(c * kSide) - 0.5f, y = float(r * kSide) - 0.5f, s = float(kSide);
            const uint32_t col = 0xFFFFFFFF;
            const gfx::ScreenVertex tl{x, y, 0, 1, col, 0, 0}, tr{x + s, y, 0, 1, col, 1, 0};
            const gfx::ScreenVertex bl{x, y + s, 0, 1, col, 0, 1}, br{x + s, y + s, 0, 1, col, 1, 1};
            v.insert(v.end(), {tl, tr, bl, bl, tr, br});
        }
    return v;
}

struct Scene {
    bench::BenchWindow window;
    BytesLoader loader;
    std::unique_ptr<VertexBatch> batch;
    std::unique_ptr<bench::RawFrame> raw;
    GLuint rawTexture = 0;
    std::vector<gfx::ScreenVertex> vertices = quads();

    bool open() {
        if (!window.open("graphics bench")) return false;
        batch = std::make_unique<VertexBatch>(window.graphics());
        batch->imageNumber = window.layer().addImage("bench", 0, 0, &loader, 0);
        for (size_t i = 0; i < vertices.size(); i += 6) batch->add(&vertices[i]);
        batch->rebuild();
        // The same quads with nothing but OpenGL: one program, one static buffer, one draw.
        raw = std::make_unique<bench::RawFrame>(window, bench::RawFrame::Layout::Screen);
        rawTexture = raw->addPng(picture());
        raw->upload(vertices.data(), vertices.size() * sizeof vertices[0]);
        return true;
    }

    ~Scene() {
        raw.reset();
        batch.reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Scene scene;
    if (!scene.open()) return 1;
    bench::SideBySide frames(scene.window, argc, argv);
    frames.addFrame("VertexBatchFrame", [&] { scene.batch->draw(); });
    frames.addRaw("RawOpenGlFrame", [&] {
        scene.raw->begin();
        scene.raw->draw(scene.rawTexture, 0, int(scene.vertices.size()));
        scene.raw->end();
    });
    frames.run();
    const std::string line =
        frames.ratio("VertexBatchFrame", "RawOpenGlFrame", "VertexBatch frame", "raw OpenGL frame");
    if (!line.empty()) std::printf("%s\n", line.c_str());
    return 0;
}
