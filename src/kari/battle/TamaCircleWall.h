#pragma once
// One of twelve lights turning around a centre; a show that never hits.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaCircleWall : public Tama {
public:
    static constexpr int kRadius = 100;
    static std::vector<std::unique_ptr<Tama>> make(TexturePacker* sheet, SpineChara* owner, int cx, int unused, int cd);
    Area getArea() const override;
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    float angle = 0;
    int centreX = 0, centreDepth = 0;
    int lightW = 0, lightH = 0;
    int digit = 0;
    int alpha = 255;
};
