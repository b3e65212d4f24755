#pragma once
// The raw baseline of a benchmark that replays what the game drew. While the
// game draws, every OpenGL draw call and clear is noted as it reached the
// driver: the target it went to with its viewport (and scissor, for a clear),
// the vertices it covered (read back from the bound buffer and taken to the
// target's pixels), the texture bound with its filters, and the blend state.
// The raw loop then replays each frame with one plain program (texture times
// vertex colour): the same quads over the same pixels, copies of the same
// textures (a render target sampled is the raw side's own copy of that target),
// the same targets switched and cleared, each state set only where it changes,
// and the frame copied onto the window and presented. So the ratio measures
// what the game's own code adds to the same work, not a lighter fill.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "platform/gfx/Types.h"

namespace bench {

class BenchWindow;
void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count);
void EPOXY_CALLSPEC notingClear(GLbitfield mask);

struct BlendState {
    bool enabled = false;
    GLint srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    bool operator==(const BlendState& o) const;
    bool operator!=(const BlendState& o) const { return !(*this == o); }
};

struct TargetBox {
    GLint x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TargetBox& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// What a sampled texture is on the raw side: a copy of a picture, or one of
// the raw targets the frame draws into.
struct TextureRef {
    bool target = false;
    std::size_t index = 0;
};

struct DrawRecord {
    enum class Kind { Draw, Clear };
    Kind kind = Kind::Draw;
    std::size_t target = 0;  // into the noted targets
    TargetBox viewport;
    // A draw: its vertices (as separate triangles) from `first` in the frame's list.
    int first = 0, vertices = 0;
    TextureRef texture;
    GLint magFilter = GL_NEAREST, minFilter = GL_NEAREST;
    BlendState blend;
    // A clear: its colour and the scissor box it kept to.
    GLfloat colour[4] = {0, 0, 0, 0};
    bool scissor = false;
    TargetBox scissorBox;
};

class RecordedDraws {
public:
    explicit RecordedDraws(BenchWindow& window) : m_window(window) {}
    ~RecordedDraws();
    RecordedDraws(const RecordedDraws&) = delete;
    RecordedDraws& operator=(const RecordedDraws&) = delete;

    // Before the first recorded frame: one unrecorded frame, so that the entry
    // points are resolved before they are replaced.
    void warmUp(const std::function<void()>& drawFrame) const;
    // Runs drawFrame (in the device's context) with every draw and clear noted as one frame.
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
    std::size_t targets() const { return m_targets.size(); }
    double blendChangesPerFrame() const;
    // Pixels the draws cover a frame, in whole screens of 1280 x 720.
    double screensFilledPerFrame() const;

private:
    friend void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count);
    friend void EPOXY_CALLSPEC notingClear(GLbitfield mask);
    struct Picture {
        int width = 1, height = 1;
        std::vector<uint32_t> pixels{0xFFFFFFFFu};
    };
    struct Target {
        GLuint fbo = 0, colour = 0;  // the game's
        int width = 0, height = 0;
    };
    struct RawTarget {
        GLuint fbo = 0, texture = 0;
    };

    void noteDraw(GLenum mode, GLint first, GLsizei count);
    void noteClear(GLbitfield mask);
    std::size_t currentTarget();
    TextureRef currentTexture(DrawRecord& draw);
    std::size_t textureIndex(GLuint name, int width, int height);
    bool readVertices(GLenum mode, GLint first, GLsizei count, std::vector<gfx::ScreenVertex>& out) const;

    void bindRawTarget(std::size_t target, const TargetBox* viewport);
    void applyBlend(const BlendState& blend);
    void bindRawTexture(const DrawRecord& d);

    BenchWindow& m_window;
    std::vector<std::vector<DrawRecord>> m_frames;
    std::vector<std::vector<gfx::ScreenVertex>> m_frameVertices;  // per recorded frame
    std::vector<std::size_t> m_presented;                         // per frame: the target shown
    std::map<std::tuple<GLuint, int, int>, std::size_t> m_seen;   // name and size: index
    std::vector<Picture> m_pixels;
    std::vector<Target> m_targets;

    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_white = 0;
    GLint m_viewportUniform = -1;
    std::vector<GLuint> m_rawTextures;
    std::vector<RawTarget> m_rawTargets;
    std::size_t m_next = 0;
    // The raw side's state, so that each is set only where it changes.
    BlendState m_applied;
    bool m_blendKnown = false;
    std::size_t m_boundTarget = SIZE_MAX;
    TargetBox m_boundViewport;
    GLuint m_boundTexture = 0;
    std::map<GLuint, std::pair<GLint, GLint>> m_filters;  // raw texture: mag and min set
};

}  // namespace bench
