/*
 * Draws a standing picture's named frames through a TexturePacker built from a ".png" and an
 * ".xml" file of the same base name. A drawing pass calls clearQuads, then addQuad for each piece,
 * then flushQuads.
 */
#include "scenes/PackerTatieSheet.h"

#include "core/Logger.h"
#include "gui/TexturePacker.h"

PackerTatieSheet::PackerTatieSheet(const GuiContext& gui, const std::string& file)
    : m_packer(std::make_unique<TexturePacker>(gui.graphic, gui.images, file + ".png", file + ".xml")) {}

PackerTatieSheet::~PackerTatieSheet() = default;

// On false, width and height are left as they were, so the caller must test the result.
bool PackerTatieSheet::getSpriteSize(const std::string& name, float& width, float& height) const {
    const SpriteFrame* frame = m_packer->findSprite(name);
    if (!frame) return false;
    width = frame->w;
    height = frame->h;
    return true;
}

void PackerTatieSheet::clearQuads() { m_packer->clearQuads(); }

void PackerTatieSheet::addQuad(const std::string& name, int x, int y, uint32_t colour, float scale) {
    // A frame the sheet lacks is left out rather than ending the program.
    const SpriteFrame* frame = m_packer->findSprite(name);
    if (!frame) return;
    // With x 100, oX 10 and scale 2 the rectangle below starts at 100 - 0.5 + 10 = 109.5.
    if (scale == 1.0f) {
        m_packer->addQuad(*frame, float(x), float(y), colour, 100);
        return;
    }
    // The trimmed frame's offset scales with it; the half-pixel shift matches the unscaled quad.
    m_packer->addQuadRect(*frame, float(x) - 0.5f + frame->oX * (scale - 1.0f),
                          float(y) - 0.5f + frame->oY * (scale - 1.0f), frame->w * scale, frame->h * scale, colour);
}

void PackerTatieSheet::flushQuads() { m_packer->flushQuads(); }

TatieSheetMaker PackerTatieSheet::maker(const GuiContext& gui) {
    // The context is captured by copy, so the maker does not depend on the caller's GuiContext
    // object.
    return [gui](const std::string& file) { return std::make_unique<PackerTatieSheet>(gui, file); };
}
