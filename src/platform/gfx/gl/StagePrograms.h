#pragma once
// Texture stage 0 as small programs, one per combination of operations a draw
// actually uses, each built the first time it is needed. A single program that
// branches on the stage state costs llvmpipe every branch on every pixel; a
// program made for one combination does only its own arithmetic.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>

#include "platform/gfx/gl/ProgramInfo.h"

namespace gfx {

class StagePrograms {
public:
    // What one channel (colour or alpha) is: the product of `textures` texture
    // samples and `diffuses` vertex colours; none of either is white.
    struct Term {
        uint8_t textures = 0, diffuses = 0;
    };
    struct Key {
        Term color, alpha;
    };

    StagePrograms() = default;
    StagePrograms(const StagePrograms&) = delete;
    StagePrograms& operator=(const StagePrograms&) = delete;
    // Deletes the programs built; the device's context must be current.
    void release();

    // The terms stage 0 computes with these states (op, arg1, arg2 of colour and
    // alpha); a missing texture samples as white.
    static Key keyOf(const uint32_t colorOp[3], const uint32_t alphaOp[3], bool texture);

    // The program for a key, built on first use with `vertexSource` as its vertex
    // shader; null when it does not build (the caller falls back to a general one).
    ProgramInfo* find(Key key, const char* vertexSource);

private:
    static constexpr int kTermValues = 9;  // 0 to 2 texture samples times 0 to 2 vertex colours
    static int index(Key key);

    GLuint m_vertexShader = 0;
    bool m_vertexFailed = false;
    std::array<ProgramInfo, kTermValues * kTermValues> m_programs{};
    std::array<bool, kTermValues * kTermValues> m_failed{};
};

}  // namespace gfx
