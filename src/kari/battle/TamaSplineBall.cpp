/*
 * Flies a ball along a curve worked out once at creation. buildPath fits a spline through start,
 * control point and target and samples it at even steps; update then takes one stored point per
 * call until the list runs out.
 */
#include "kari/battle/TamaSplineBall.h"

#include <algorithm>
#include <array>

#include "core/CubicSpline.h"

std::unique_ptr<TamaSplineBall> TamaSplineBall::make(TexturePacker* sheet, const std::string& base, SpineChara* owner,
                                                     int sx, int sh, int sd, int tx, int th, int td, int a, int b) {
    auto t = std::make_unique<TamaSplineBall>();
    t->init(sheet, base + '0', sx, sh, sd, tx, th, td, kSteps);
    t->setOwner(owner);
    t->base = base;
    t->hitEffect = 9;
    // The whole path keeps the start height sh.
    t->path = buildPath(sx, sh, sd, tx, td, a, b);
    return t;
}

std::vector<TamaSplineBall::Point> TamaSplineBall::buildPath(int sx, int sh, int sd, int tx, int td, int a, int b) {
    // The curve gives depth over x, or x over depth for a vertical throw.
    const bool overX = sx != tx;
    // s is the coordinate stepped along and v the one the spline yields. The control point follows
    // the same order, so for a vertical throw a is a depth and b an x.
    const float s0 = float(overX ? sx : sd), v0 = float(overX ? sd : sx);
    const float s1 = float(overX ? tx : td), v1 = float(overX ? td : tx);
    std::array<std::pair<float, float>, 3> knots{{{s0, v0}, {float(a), float(b)}, {s1, v1}}};
    // The spline receives its knots in rising order of s, whatever the direction of the throw.
    std::sort(knots.begin(), knots.end());
    CubicSpline spline(knots[0].first, knots[0].second, knots[1].first, knots[1].second, knots[2].first,
                       knots[2].second);
    spline.solve();
    const float lower = std::min(s0, s1), higher = std::max(s0, s1);
    std::vector<Point> points;
    if (higher == lower) {
        // Start and target coincide: nothing to step over.
        points.push_back({sx, sh, sd});
        return points;
    }
    // From 0 to 100 the step is 2, and both ends are included.
    const float step = (higher - lower) / float(kSteps);
    for (int i = 0; i <= kSteps; ++i) {
        const float t = lower + step * float(i);
        const int value = int(spline.evaluate(t));
        points.push_back(overX ? Point{int(t), sh, value} : Point{value, sh, int(t)});
    }
    // A throw towards smaller s was sampled from the target's end, so it is turned round to begin
    // at the start.
    if (s0 > s1) std::reverse(points.begin(), points.end());
    return points;
}

bool TamaSplineBall::update() {
    // With 51 points the ball ends at the 52nd update.
    if (frame >= int(path.size())) return true;
    const Point& p = path[std::size_t(frame)];
    x = float(p.x), height = float(p.height), depth = float(p.depth);
    ++frame;
    return false;
}

void TamaSplineBall::draw(int cameraX, int cameraY, float scale) {
    drawSprite(numbered(base, frame % 4), float(int(x - float(cameraX))), float(int(depth - float(cameraY))) + height,
               float(int(depth - float(cameraY))), true, scale);
}
