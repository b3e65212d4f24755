/*
 * Maps the device's enumeration values to OpenGL constants, and compiles and links shaders. The
 * mapping functions hold no state, and an unlisted value falls to a default instead of an error,
 * so callers must check their input beforehand where that matters. linkProgram takes shaders that
 * compileShader made; both return zero on failure and delete the failed object themselves, while a
 * successful result is the caller's to delete.
 */
#include "platform/gfx/gl/GlCommon.h"

namespace gfx {

GlPixel glPixelOf(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
            // The _REV type reads a pixel as one 32-bit word with blue in the low byte and alpha
            // in the high one, so 0xAARRGGBB goes through without rearranging.
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
        case FMT_X8R8G8B8:
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
        case FMT_R5G6B5:
            // Here the first component, red, sits in the top five bits of the word, so the order
            // is RGB and not BGRA.
            return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
        case FMT_X1R5G5B5:
            return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
        case FMT_A1R5G5B5:
            return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        case FMT_A4R4G4B4:
            return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        case FMT_X4R4G4B4:
            return {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true};
        default:
            return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    }
}

GLenum compressedInternal(Format f) {
    switch (f) {
        case FMT_DXT1:
            return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        // DXT2 and DXT3 share one block layout; they differ only in whether the colour is
        // premultiplied by alpha.
        case FMT_DXT2:
        case FMT_DXT3:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        // Any other format lands here, even an uncompressed one, so the caller must have checked.
        default:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

GLenum glBlendOf(uint32_t b) {
    switch (b) {
        case BLEND_ZERO:
            return GL_ZERO;
        case BLEND_ONE:
            return GL_ONE;
        case BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum glBlendOpOf(uint32_t op) {
    switch (op) {
        case BLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case BLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BLENDOP_MIN:
            return GL_MIN;
        case BLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum glCmpOf(uint32_t c) {
    switch (c) {
        case CMP_NEVER:
            return GL_NEVER;
        case CMP_LESS:
            return GL_LESS;
        case CMP_EQUAL:
            return GL_EQUAL;
        case CMP_LESSEQUAL:
            return GL_LEQUAL;
        case CMP_GREATER:
            return GL_GREATER;
        case CMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case CMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum glPrimitiveOf(PrimitiveType t) {
    switch (t) {
        case PT_POINTLIST:
            return GL_POINTS;
        case PT_LINELIST:
            return GL_LINES;
        case PT_LINESTRIP:
            return GL_LINE_STRIP;
        case PT_TRIANGLELIST:
            return GL_TRIANGLES;
        case PT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case PT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
    }
    // Reached by a value that none of the cases name.
    return GL_TRIANGLES;
}

GLint glFilterOf(uint32_t f) {
    // NONE leaves the choice to an effect, whose samples fall between texels.
    return f == TEXF_POINT ? GL_NEAREST : GL_LINEAR;
}

GLint glAddressOf(uint32_t a) {
    switch (a) {
        case TADDRESS_WRAP:
            return GL_REPEAT;
        case TADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case TADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

GLuint compileShader(GLenum kind, const char* text, GLint length, std::string* log) {
    GLuint s = glCreateShader(kind);
    // A length of zero or less makes OpenGL read the text up to its terminating NUL.
    glShaderSource(s, 1, &text, length > 0 ? &length : nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint n = 0;
            glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
            // The reported length counts the NUL and can be zero, so at least one byte is kept;
            // going through c_str below drops the padding.
            std::string text2(size_t(std::max(n, 1)), '\0');
            glGetShaderInfoLog(s, n, nullptr, text2.data());
            *log = text2.c_str();
        }
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(GLuint vs, GLuint fs, std::string* log) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // Once linked, the program no longer needs its shaders; detaching them lets the caller delete
    // one at once and link the other again.
    glDetachShader(p, vs);
    glDetachShader(p, fs);
    if (!ok) {
        if (log) {
            GLint n = 0;
            glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
            std::string text(size_t(std::max(n, 1)), '\0');
            glGetProgramInfoLog(p, n, nullptr, text.data());
            *log = text.c_str();
        }
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace gfx
