#pragma once
// A ball on a widening spiral around its start point.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaSpine : public Tama {
public:
    static std::unique_ptr<TamaSpine> make(TexturePacker* sheet, SpineChara* owner, int x, int h, int d, float angle,
                                           float angularSpeed);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    float angle = 0, angularSpeed = 0;
};
