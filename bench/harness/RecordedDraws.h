#pragma once
// The raw baseline of a benchmark that replays what the game drew: while the
// game draws, every OpenGL draw call is noted with its vertex count, the
// texture bound to it and the blend state it ran under; the raw loop then draws
// as many quads in as many draws, binding copies of the same textures (same
// size, same pixels as first seen) and setting the same blend states in the
// same order. It measures the cost of the draws and their state changes, not
// of the game's own fill: the quads are 64-pixel squares spread over the
// screen, each showing 64 x 64 texels of its texture as a sprite does.
#include <epoxy/gl.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "harness/RawFrame.h"
#include "platform/gfx/Types.h"

namespace bench {

class BenchWindow;
void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count);

struct BlendState {
    bool enabled = false;
    GLint srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    bool operator==(const BlendState& o) const;
    bool operator!=(const BlendState& o) const { return !(*this == o); }
};

struct DrawRecord {
    int vertices = 0;         // as separate triangles
    std::size_t texture = 0;  // into the noted textures
    BlendState blend;
};

class RecordedDraws {
public:
    explicit RecordedDraws(BenchWindow& window) : m_window(window) {}
    ~RecordedDraws();
    RecordedDraws(const RecordedDraws&) = delete;
    RecordedDraws& operator=(const RecordedDraws&) = delete;

    // Before the first recorded frame: one unrecorded frame, so that the draw
    // entry point is resolved before it is replaced.
    void warmUp(const std::function<void()>& drawFrame) const;
    // Runs drawFrame (in the device's context) with every draw noted as one frame.
    void record(const std::function<void()>& drawFrame);
    // A warm-up frame, then `frames` times: step, and drawPart between the frame target's start and end, noted.
    void recordRun(int frames, const std::function<void()>& step, const std::function<void()>& drawPart);

    // Builds the raw side in the window's raw context; then drawRaw replays the
    // recorded frames one after another, round and round.
    void openRaw();
    void drawRaw();

    std::size_t frames() const { return m_frames.size(); }
    double quadsPerFrame() const;
    double drawsPerFrame() const;
    std::size_t textures() const { return m_pixels.size(); }
    double blendChangesPerFrame() const;

private:
    friend void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count);
    void note(GLenum mode, GLsizei count);
    void applyBlend(const BlendState& blend);
    std::vector<gfx::ScreenVertex> frameVertices(const std::vector<DrawRecord>& draws) const;
    std::size_t textureIndex(GLuint name);

    struct Picture {
        int width = 1, height = 1;
        std::vector<uint32_t> pixels{0xFFFFFFFFu};
    };
    BenchWindow& m_window;
    std::vector<std::vector<DrawRecord>> m_frames;
    std::map<std::tuple<GLuint, int, int>, std::size_t> m_seen;  // name and size: index
    std::vector<Picture> m_pixels;
    std::unique_ptr<RawFrame> m_raw;
    std::vector<GLuint> m_rawTextures;
    std::vector<std::vector<gfx::ScreenVertex>> m_frameVertices;  // per recorded frame
    std::size_t m_next = 0;
    BlendState m_applied;
    bool m_blendKnown = false;
};

}  // namespace bench
