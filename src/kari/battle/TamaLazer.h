#pragma once
// A beam that grows from its start point, glows and fades.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaLazer : public Tama {
public:
    static std::unique_ptr<TamaLazer> make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    bool right = true;
    int alpha = 0;
};
