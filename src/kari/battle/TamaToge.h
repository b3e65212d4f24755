#pragma once
// A spike growing out of the ground; once grown it hits on every other frame.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaToge : public Tama {
public:
    static constexpr int kGrowFrames = 40;
    static std::unique_ptr<TamaToge> make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;
};
