/*
 * Puts a TexturePacker behind the TatieSheet interface, and offers a maker so that callers can
 * create sheets by file name alone.
 */
#pragma once
// An animated standing picture's sheet over the sprite-sheet widget.

#include <memory>

#include "gui/GuiContext.h"
#include "script/TatieSheet.h"

class TexturePacker;

class PackerTatieSheet : public TatieSheet {
public:
    PackerTatieSheet(const GuiContext& gui, const std::string& file);
    // Defined in the source file, because unique_ptr can delete a TexturePacker only where that
    // type is complete.
    ~PackerTatieSheet() override;
    bool getSpriteSize(const std::string& name, float& width, float& height) const override;
    void clearQuads() override;
    void addQuad(const std::string& name, int x, int y, uint32_t colour, float scale) override;
    void flushQuads() override;

    static TatieSheetMaker maker(const GuiContext& gui);

private:
    std::unique_ptr<TexturePacker> m_packer;
};
