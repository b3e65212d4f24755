#include "scenes/PackerTatieSheet.h"

#include "core/Logger.h"
#include "gui/TexturePacker.h"

PackerTatieSheet::PackerTatieSheet(const GuiContext& gui, const std::string& file)
    : m_packer(std::make_unique<TexturePacker>(gui.graphic, gui.images, file + ".png", file + ".xml")) {}

PackerTatieSheet::~PackerTatieSheet() = default;

bool PackerTatieSheet::getSpriteSize(const std::string& name, float& width, float& height) const {
    const SpriteFrame* frame = m_packer->findSprite(name);
    if (!frame) return false;
    width = frame->w;
    height = frame->h;
    return true;
}

void PackerTatieSheet::clearQuads() { m_packer->clearQuads(); }

void PackerTatieSheet::addQuad(const std::string& name, int x, int y, uint32_t colour) {
    // A frame the sheet lacks is left out rather than ending the program.
    if (const SpriteFrame* frame = m_packer->findSprite(name))
        m_packer->addQuad(*frame, float(x), float(y), colour, 100);
}

void PackerTatieSheet::flushQuads() { m_packer->flushQuads(); }

TatieSheetMaker PackerTatieSheet::maker(const GuiContext& gui) {
    return [gui](const std::string& file) { return std::make_unique<PackerTatieSheet>(gui, file); };
}
