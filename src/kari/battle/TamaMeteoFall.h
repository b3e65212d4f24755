#pragma once
// A meteor falling diagonally onto a point of the ground, then blasting there.
#include <memory>

#include "kari/battle/TamaFall.h"

class TamaMeteoFall : public TamaFall {
public:
    static constexpr int kOffset = 800;
    static std::unique_ptr<TamaMeteoFall> make(TexturePacker* sheet, SpineChara* owner, int x, int d);
    bool update() override;

    int counter = 0;
};
