#pragma once
// One of eight balls of a ring that widens around its centre and fades.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaCircle : public Tama {
public:
    static std::vector<std::unique_ptr<Tama>> make(TexturePacker* sheet, SpineChara* owner, const std::string& base,
                                                   int imageCount, int radiusSpeed, int cx, int h, int cd);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    std::string base;
    int imageCount = 1;
    float angle = 0, radius = 0;
    int radiusSpeed = 0;
    int centreX = 0, centreDepth = 0;
    int alpha = 255;
};
