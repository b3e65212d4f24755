/*
 * Turns the state of texture stage 0 into a small key, and the key into a GL program. keyOf
 * reduces colour and alpha each to a count of texture and vertex colour factors, so states with
 * the same product share a program. find looks the key up in a fixed table and, on first use,
 * writes a fragment shader for it and links that with one shared vertex shader. Failures are
 * remembered until release.
 */
#include "platform/gfx/gl/StagePrograms.h"

#include <string>

#include "platform/gfx/Types.h"
#include "platform/gfx/gl/GlCommon.h"

namespace gfx {

namespace {

StagePrograms::Term termOf(uint32_t op, uint32_t arg1, uint32_t arg2, bool texture) {
    StagePrograms::Term t;
    const auto factor = [&](uint32_t arg) {
        // Only the low four bits name the source. Anything but the texture counts as the vertex
        // colour, and a missing texture adds no factor, which equals multiplying by white.
        if ((arg & 15) != TA_TEXTURE) ++t.diffuses;
        else if (texture) ++t.textures;
    };
    switch (op) {
        case TOP_SELECTARG1:
            factor(arg1);
            break;
        case TOP_SELECTARG2:
            factor(arg2);
            break;
        case TOP_MODULATE:
            factor(arg1);
            factor(arg2);
            break;
        default:  // DISABLE, and operations this device does not do, pass the vertex colour on
            t.diffuses = 1;
            break;
    }
    return t;
}

std::string textOf(StagePrograms::Term t) {
    std::string s;
    // Texture factors come first: one of each gives "t * vColor".
    for (int i = 0; i < t.textures + t.diffuses; ++i) {
        if (!s.empty()) s += " * ";
        s += i < t.textures ? "t" : "vColor";
    }
    return s.empty() ? "vec4(1.0)" : s;
}

std::string fragmentSource(StagePrograms::Key key) {
    std::string s =
        "#version 330 core\nin vec4 vColor;\nin vec2 vTex[1];\nuniform sampler2D uTexture;\nout vec4 fragColor;\n"
        "void main() {\n";
    // The texture is sampled once, and only if a factor uses it.
    if (key.color.textures + key.alpha.textures > 0) s += "  vec4 t = texture(uTexture, vTex[0]);\n";
    s += "  fragColor = vec4((" + textOf(key.color) + ").rgb, (" + textOf(key.alpha) + ").a);\n}\n";
    return s;
}

}  // namespace

StagePrograms::Key StagePrograms::keyOf(const uint32_t colorOp[3], const uint32_t alphaOp[3], bool texture) {
    Key k;
    k.color = termOf(colorOp[0], colorOp[1], colorOp[2], texture);
    // A disabled stage disables alpha too: both come from the vertex.
    k.alpha = colorOp[0] == TOP_DISABLE ? Term{0, 1} : termOf(alphaOp[0], alphaOp[1], alphaOp[2], texture);
    return k;
}

int StagePrograms::index(Key key) {
    const auto term = [](Term t) { return t.textures * 3 + t.diffuses; };
    // Counts run from 0 to 2, so a term is 0 to 8 and the index 0 to 80. Colour {1, 1} with alpha
    // {0, 1} gives 4 * 9 + 1 = 37.
    return term(key.color) * kTermValues + term(key.alpha);
}

ProgramInfo* StagePrograms::find(Key key, const char* vertexSource) {
    const int i = index(key);
    ProgramInfo& p = m_programs[size_t(i)];
    if (p.program) return &p;
    if (m_failed[size_t(i)]) return nullptr;
    // Set before building, so that each early return below leaves the key marked and later draws
    // do not compile it again.
    m_failed[size_t(i)] = true;  // until it builds
    if (!m_vertexShader && !m_vertexFailed) {
        // Compiled once, from the first source passed in; later calls reuse it whatever source
        // they pass.
        m_vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource, 0, nullptr);
        m_vertexFailed = m_vertexShader == 0;
    }
    if (!m_vertexShader) return nullptr;
    const std::string fs = fragmentSource(key);
    const GLuint shader = compileShader(GL_FRAGMENT_SHADER, fs.c_str(), GLint(fs.size()), nullptr);
    if (!shader) return nullptr;
    p.program = linkProgram(m_vertexShader, shader, nullptr);
    glDeleteShader(shader);
    if (!p.program) return nullptr;
    // This also leaves the new program as the one in use.
    p.locate();
    m_failed[size_t(i)] = false;
    return &p;
}

void StagePrograms::release() {
    for (ProgramInfo& p : m_programs) {
        if (p.program) glDeleteProgram(p.program);
        // Clears the remembered uniform values too, which would be wrong for a program built
        // later.
        p = ProgramInfo{};
    }
    if (m_vertexShader) glDeleteShader(m_vertexShader);
    m_vertexShader = 0;
    m_failed.fill(false);
    m_vertexFailed = false;
}

}  // namespace gfx
