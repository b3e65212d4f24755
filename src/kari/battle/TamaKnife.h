/*
 * Moves along x alone, keeping height and depth, until it passes either end of its range.
 */
#pragma once
// A knife thrown straight along the stage.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaKnife : public Tama {
public:
    // Distance per update; make adds the sign.
    static constexpr int kSpeed = 16;
    static std::unique_ptr<TamaKnife> make(TexturePacker* sheet, const std::string& name, SpineChara* owner, int x,
                                           int h, int d, int tx);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;
};
