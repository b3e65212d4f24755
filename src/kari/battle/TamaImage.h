/*
 * Steps through numbered images at a steady rate, update advancing the counter that draw turns
 * into a name.
 */
#pragma once
// An animation played in place that hits whatever it covers.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaImage : public Tama {
public:
    static constexpr int kFramesPerImage = 4;
    static std::unique_ptr<TamaImage> make(TexturePacker* sheet, const std::string& base, int imageCount,
                                           SpineChara* owner, int x, int h, int d);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    std::string base;
    // At 0 or below, the first update already ends it.
    int imageCount = 1;
    // Counts from 0 and equals imageCount at the end.
    int image = 0;
};
