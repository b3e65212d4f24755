#pragma once
// A linked program and its uniforms, with the values last sent to them.
#include <epoxy/gl.h>

namespace gfx {

struct ProgramInfo {
    GLuint program = 0;
    GLint pretransformed = -1, viewport = -1, wvp = -1, hasTexture = -1, colorOp = -1, alphaOp = -1;
    // Uniform values last sent, so unchanged ones are skipped.
    int lastPretransformed = -1, lastHasTexture = -1;
    int lastColorOp[3] = {-1, -1, -1}, lastAlphaOp[3] = {-1, -1, -1};
    float lastViewport[4] = {-1, -1, -1, -1};

    void locate() {
        pretransformed = glGetUniformLocation(program, "uPretransformed");
        viewport = glGetUniformLocation(program, "uViewport");
        wvp = glGetUniformLocation(program, "uWvp");
        hasTexture = glGetUniformLocation(program, "uHasTexture");
        colorOp = glGetUniformLocation(program, "uColorOp");
        alphaOp = glGetUniformLocation(program, "uAlphaOp");
        // Every sampler reads texture unit 0 (stage 0).
        glUseProgram(program);
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
            if (type == GL_SAMPLER_2D) glUniform1i(glGetUniformLocation(program, name), 0);
        }
    }
};

}  // namespace gfx
