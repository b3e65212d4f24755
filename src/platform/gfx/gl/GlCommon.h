#pragma once
// The device's translations of its own values into OpenGL's, and shader building.
#include <epoxy/gl.h>

#include <string>

#include "platform/gfx/Device.h"

namespace gfx {

struct GlPixel {
    GLenum format, type;
    bool alphaOne;
};

// The OpenGL pixel format and type a surface format uploads with; alphaOne
// when the format has no alpha and samples as opaque.
GlPixel glPixelOf(Format f);
GLenum compressedInternal(Format f);
GLenum glBlendOf(uint32_t blend);
GLenum glBlendOpOf(uint32_t op);
GLenum glCmpOf(uint32_t cmp);
GLenum glPrimitiveOf(PrimitiveType type);
GLint glFilterOf(uint32_t filter);
GLint glAddressOf(uint32_t address);
// Zero on failure, with the compiler's or linker's log in log.
GLuint compileShader(GLenum kind, const char* text, GLint length, std::string* log);
GLuint linkProgram(GLuint vs, GLuint fs, std::string* log);

}  // namespace gfx
