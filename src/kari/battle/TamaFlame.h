/*
 * Stays at the point it was made for and ends by age.
 */
#pragma once
// A burst of flame in place.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaFlame : public Tama {
public:
    static std::unique_ptr<TamaFlame> make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    // Runs from 0 to 5; draw puts it into the picture's name.
    int image = 0;
};
