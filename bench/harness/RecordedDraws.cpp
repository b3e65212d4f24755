#include "harness/RecordedDraws.h"

#include <algorithm>

#include "graphics/DirectGraphic.h"
#include "harness/BenchWindow.h"

namespace bench {

namespace {

constexpr int kQuadSize = 64;
RecordedDraws* g_recording = nullptr;
PFNGLDRAWARRAYSPROC g_realDrawArrays = nullptr;

BlendState currentBlend() {
    BlendState b;
    b.enabled = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC_RGB, &b.srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &b.dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &b.srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &b.dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &b.equationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &b.equationAlpha);
    return b;
}

// The bound texture's pixels into memory, whatever packing the device left set.
void readPixels(uint32_t* out) {
    GLint buffer = 0, rowLength = 0, alignment = 4, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &buffer);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(buffer));
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
}

}  // namespace

void EPOXY_CALLSPEC notingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (g_recording) g_recording->note(mode, count);
    g_realDrawArrays(mode, first, count);
}

bool BlendState::operator==(const BlendState& o) const {
    return enabled == o.enabled && srcRgb == o.srcRgb && dstRgb == o.dstRgb && srcAlpha == o.srcAlpha &&
           dstAlpha == o.dstAlpha && equationRgb == o.equationRgb && equationAlpha == o.equationAlpha;
}

RecordedDraws::~RecordedDraws() = default;

void RecordedDraws::warmUp(const std::function<void()>& drawFrame) const {
    // Until its first call the entry point is epoxy's resolver, which would
    // call back into the hook for ever.
    drawFrame();
}

void RecordedDraws::record(const std::function<void()>& drawFrame) {
    m_frames.emplace_back();
    g_realDrawArrays = epoxy_glDrawArrays;
    g_recording = this;
    epoxy_glDrawArrays = notingDrawArrays;
    drawFrame();
    epoxy_glDrawArrays = g_realDrawArrays;
    g_recording = nullptr;
}

void RecordedDraws::recordRun(int frames, const std::function<void()>& step, const std::function<void()>& drawPart) {
    DirectGraphic& g = m_window.graphics();
    const auto drawFrame = [&] {
        g.startDrawTexture();
        drawPart();
        g.endDrawTexture();
    };
    warmUp(drawFrame);
    for (int f = 0; f < frames; ++f) {
        step();
        record(drawFrame);
    }
    glFinish();
}

void RecordedDraws::note(GLenum mode, GLsizei count) {
    // As triangles: a strip or fan of n vertices is n - 2 of them.
    const int triangles = mode == GL_TRIANGLES ? count / 3 : std::max(0, int(count) - 2);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    m_frames.back().push_back({triangles * 3, textureIndex(GLuint(texture)), currentBlend()});
}

// A texture is copied the first time it is seen at its size; a name deleted and
// made again at another size counts as another texture.
std::size_t RecordedDraws::textureIndex(GLuint name) {
    int width = 1, height = 1;
    if (name != 0) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    }
    const auto key = std::make_tuple(name, width, height);
    const auto found = m_seen.find(key);
    if (found != m_seen.end()) return found->second;
    Picture picture;
    if (name != 0 && width > 0 && height > 0) {
        picture.width = width, picture.height = height;
        picture.pixels.assign(std::size_t(width) * std::size_t(height), 0);
        readPixels(picture.pixels.data());
    }
    m_pixels.push_back(std::move(picture));
    return m_seen[key] = m_pixels.size() - 1;
}

void RecordedDraws::openRaw() {
    std::size_t most = 0;
    for (const auto& f : m_frames) {
        std::size_t n = 0;
        for (const DrawRecord& d : f) n += std::size_t(d.vertices);
        most = std::max(most, n);
    }
    m_raw = std::make_unique<RawFrame>(m_window, RawFrame::Layout::Screen);
    for (const Picture& p : m_pixels) m_rawTextures.push_back(m_raw->addTexture(p.pixels.data(), p.width, p.height));
    m_frameVertices.clear();
    for (const auto& f : m_frames) m_frameVertices.push_back(frameVertices(f));
    m_raw->upload(nullptr, most * sizeof(gfx::ScreenVertex));
    m_blendKnown = false;
}

// A draw's quads, spread over the screen, each show 64 x 64 texels of the draw's
// texture one texel a pixel, as the game's sprites are drawn, so the baseline
// samples its textures as densely as the game does.
std::vector<gfx::ScreenVertex> RecordedDraws::frameVertices(const std::vector<DrawRecord>& draws) const {
    std::vector<gfx::ScreenVertex> out;
    const int perRow = 1280 / kQuadSize * 2;
    int q = 0;
    for (const DrawRecord& d : draws) {
        const Picture& p = m_pixels[d.texture];
        const float u = std::min(1.0f, float(kQuadSize) / float(p.width));
        const float v = std::min(1.0f, float(kQuadSize) / float(p.height));
        for (int left = d.vertices; left > 0; left -= 6, ++q) {
            const float x = float(q % perRow * kQuadSize / 2), y = float(q / perRow % 20 * kQuadSize / 2);
            const float x1 = x + kQuadSize, y1 = y + kQuadSize;
            const gfx::ScreenVertex c[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0},
                                            {x1, y, 0, 1, 0xFFFFFFFF, u, 0},
                                            {x, y1, 0, 1, 0xFFFFFFFF, 0, v},
                                            {x1, y1, 0, 1, 0xFFFFFFFF, u, v}};
            const gfx::ScreenVertex quad[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
            out.insert(out.end(), quad, quad + std::min(left, 6));
        }
    }
    return out;
}

// Like a plain loop, the state is set only where it changes.
void RecordedDraws::applyBlend(const BlendState& b) {
    if (m_blendKnown && b == m_applied) return;
    if (!m_blendKnown || b.enabled != m_applied.enabled) b.enabled ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFuncSeparate(GLenum(b.srcRgb), GLenum(b.dstRgb), GLenum(b.srcAlpha), GLenum(b.dstAlpha));
    glBlendEquationSeparate(GLenum(b.equationRgb), GLenum(b.equationAlpha));
    m_applied = b;
    m_blendKnown = true;
}

void RecordedDraws::drawRaw() {
    if (m_frames.empty() || !m_raw) return;
    const std::size_t frame = m_next;
    const std::vector<DrawRecord>& draws = m_frames[frame];
    m_next = (m_next + 1) % m_frames.size();
    std::size_t total = 0;
    for (const DrawRecord& d : draws) total += std::size_t(d.vertices);
    m_raw->begin();
    m_raw->stream(m_frameVertices[frame].data(), total * sizeof(gfx::ScreenVertex));
    int first = 0;
    for (const DrawRecord& d : draws) {
        if (d.vertices > 0) {
            applyBlend(d.blend);
            m_raw->draw(m_rawTextures[d.texture], first, d.vertices);
        }
        first += d.vertices;
    }
    m_raw->end();
}

double RecordedDraws::quadsPerFrame() const {
    double quads = 0;
    for (const auto& f : m_frames)
        for (const DrawRecord& d : f) quads += d.vertices / 6.0;
    return m_frames.empty() ? 0 : quads / double(m_frames.size());
}

double RecordedDraws::drawsPerFrame() const {
    double draws = 0;
    for (const auto& f : m_frames) draws += double(f.size());
    return m_frames.empty() ? 0 : draws / double(m_frames.size());
}

double RecordedDraws::blendChangesPerFrame() const {
    double changes = 0;
    for (const auto& f : m_frames) {
        for (std::size_t i = 1; i < f.size(); ++i) changes += f[i].blend != f[i - 1].blend ? 1 : 0;
    }
    return m_frames.empty() ? 0 : changes / double(m_frames.size());
}

}  // namespace bench
