#pragma once
// Something dropping from above onto a point of the ground, then bursting there.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaFall : public Tama {
public:
    static std::unique_ptr<TamaFall> make(TexturePacker* sheet, const std::string& name, SpineChara* owner, int x,
                                          int d, int h);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;
    // Shared with the meteor: a red mark on the ground and the picture above it.
    void drawFall(int cameraX, int cameraY);
};
