#pragma once
// A ball flying along a curve through a control point, sampled into 51 points.
#include <memory>
#include <string>
#include <vector>

#include "kari/battle/Tama.h"

class TamaSplineBall : public Tama {
public:
    static constexpr int kSteps = 50;
    struct Point {
        int x = 0, height = 0, depth = 0;
    };
    static std::unique_ptr<TamaSplineBall> make(TexturePacker* sheet, const std::string& base, SpineChara* owner,
                                                int sx, int sh, int sd, int tx, int th, int td, int a, int b);
    // The points from start to target (one point when they coincide).
    static std::vector<Point> buildPath(int sx, int sh, int sd, int tx, int td, int a, int b);
    bool update() override;
    void draw(int cameraX, int cameraY, float scale) override;

    std::string base;
    std::vector<Point> path;
};
