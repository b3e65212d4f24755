#pragma once
// A cubic spline through three knots with ascending x (the end conditions of
// Forsythe, Malcolm and Moler: for three knots the parabola through them).
#include <vector>

class CubicSpline {
public:
    struct Knot {
        float x = 0, y = 0, b = 0, c = 0, d = 0;
    };

    CubicSpline(float x0, float y0, float x1, float y1, float x2, float y2);
    virtual ~CubicSpline() = default;

    // Computes the coefficients; false with fewer than three knots or x not
    // strictly ascending (the curve is then 0 everywhere).
    bool solve();
    // The curve at x; 0 outside the knots.
    float evaluate(float x) const;

private:
    std::vector<Knot> knots_;
    bool solved_ = false;
};
