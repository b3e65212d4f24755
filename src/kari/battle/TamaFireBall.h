#pragma once
// A ball flying in a straight line at a fixed speed until it leaves the stage.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaFireBall : public Tama {
public:
    static std::unique_ptr<TamaFireBall> make(TexturePacker* sheet, const std::string& base, int imageCount, int speed,
                                              int hitEffect, SpineChara* owner, int sx, int sh, int sd, int tx, int th,
                                              int td);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    std::string base;
    int imageCount = 1;
};
