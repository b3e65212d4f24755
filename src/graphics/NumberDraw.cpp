/*
 * Turns an integer into text, lays the text out as textured quads and hands them to the device as
 * one triangle list. The layout needs no device or image; only the drawing step reads
 * g_imageLayer, which must be set by then.
 */
#include "graphics/NumberDraw.h"

#include "core/Globals.h"
#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"

std::string numberText(int value, bool separators) {
    std::string text;
    if (separators) intToGroupedText(value, text, false);
    else intToText(value, text, false);
    return text;
}

std::vector<gfx::ScreenVertex> layoutNumber(int x, int y, int value, int height, bool separators, int minimumDigits) {
    const std::string text = numberText(value, separators);
    // The fraction is cut off: height 24 gives 20, height 20 gives 16.
    const int w = static_cast<int>(height / 1.2);
    float offset = 0;
    // The shift equals the room the commas take, half a width each: 1234567 at width 20 has two
    // commas and moves by 20. Negative values get no shift.
    if (separators && value > 999) {
        if (value < 1000000) offset += w / 2.0f;
        else if (value < 1000000000) offset += static_cast<float>(w);
        else offset += 1.5f * static_cast<float>(w);
    }
    const int length = static_cast<int>(text.size());
    // Commas and a minus sign count as characters here, so "1,234" with a minimum of 6 moves by
    // one width, not two.
    if (length < minimumDigits) offset += static_cast<float>((minimumDigits - length) * w);

    std::vector<gfx::ScreenVertex> out;
    out.reserve(text.size() * 6);
    float pen = static_cast<float>(x) - 0.5f + offset;
    const float top = static_cast<float>(y) + 2.5f;
    const float bottom = top + static_cast<float>(height);
    for (char c : text) {
        float u, v;
        if (c >= '0' && c <= '9') {
            u = 0.1f * static_cast<float>(c - '0');
            v = 0.0f;
        } else {
            u = c == ',' ? 0.0f : 0.1f;
            v = 0.3f;
        }
        const float right = pen + static_cast<float>(w);
        const gfx::ScreenVertex tl{pen, top, 0, 1, 0xFFFFFFFF, u, v};
        const gfx::ScreenVertex tr{right, top, 0, 1, 0xFFFFFFFF, u + 0.1f, v};
        const gfx::ScreenVertex bl{pen, bottom, 0, 1, 0xFFFFFFFF, u, v + 0.3f};
        const gfx::ScreenVertex br{right, bottom, 0, 1, 0xFFFFFFFF, u + 0.1f, v + 0.3f};
        out.insert(out.end(), {tl, tr, bl, bl, tr, br});
        // A comma's quad is full width but the pen moves half of it, so the next quad overlaps its
        // right half.
        pen += c == ',' ? w / 2.0f : static_cast<float>(w);
    }
    return out;
}

void drawNumber(DirectGraphic& graphic, int imageNumber, int x, int y, int value, int height, bool separators,
                int minimumDigits) {
    const std::vector<gfx::ScreenVertex> quads = layoutNumber(x, y, value, height, separators, minimumDigits);
    const TextureEntry* sheet = g_imageLayer->getImageTexture(imageNumber);
    // Blending stays on after the call.
    graphic.setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    graphic.drawTriangles(quads.data(), static_cast<int>(quads.size() / 3),
                          sheet != nullptr ? sheet->texture : nullptr);
}
