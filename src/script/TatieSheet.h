#pragma once
// The sprite sheet of an animated standing picture, as the standing pictures
// use it: the size of a sprite, and one batch of sprites a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TatieSheet {
public:
    virtual ~TatieSheet() = default;
    // False when the sheet has no sprite of that name.
    virtual bool getSpriteSize(const std::string& name, float& width, float& height) const = 0;
    virtual void clearQuads() = 0;
    // scale 1.0 draws the sprite at its own size.
    virtual void addQuad(const std::string& name, int x, int y, uint32_t colour, float scale) = 0;
    virtual void flushQuads() = 0;
};

// Opens the sheet of a picture file: file + ".png" and file + ".xml".
using TatieSheetMaker = std::function<std::unique_ptr<TatieSheet>(const std::string& file)>;
