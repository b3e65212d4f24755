/*
 * Fits one cubic per interval between neighbouring knots and evaluates it. The constructor stores
 * three knots and solves at once; solve() leaves the polynomial coefficients in the knots, and
 * evaluate() reads them only while solved_ is set.
 */
#include "core/CubicSpline.h"

CubicSpline::CubicSpline(float x0, float y0, float x1, float y1, float x2, float y2) {
    knots_.push_back({x0, y0});
    knots_.push_back({x1, y1});
    knots_.push_back({x2, y2});
    solve();
}

bool CubicSpline::solve() {
    solved_ = false;
    const std::size_t n = knots_.size();
    if (n < 3) return false;
    std::vector<float> h(n - 1), s(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = knots_[i + 1].x - knots_[i].x;
        // Written as a negation so that a NaN distance is refused too.
        if (!(h[i] > 0.0f)) return false;
        s[i] = (knots_[i + 1].y - knots_[i].y) / h[i];
    }
    // The tridiagonal system for sigma: rows 0 and n-1 carry the end
    // conditions (zero third derivative at both ends for three knots).
    std::vector<float> diag(n), off(n - 1), rhs(n), sigma(n);
    diag[0] = -h[0];
    diag[n - 1] = -h[n - 2];
    rhs[0] = 0.0f;
    rhs[n - 1] = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        diag[i] = 2.0f * (h[i - 1] + h[i]);
        rhs[i] = s[i] - s[i - 1];
    }
    for (std::size_t i = 0; i + 1 < n; ++i) off[i] = h[i];
    // Forward elimination, then back substitution.
    for (std::size_t i = 1; i < n; ++i) {
        const float t = off[i - 1] / diag[i - 1];
        diag[i] -= t * off[i - 1];
        rhs[i] -= t * rhs[i - 1];
    }
    sigma[n - 1] = rhs[n - 1] / diag[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) sigma[i] = (rhs[i] - off[i] * sigma[i + 1]) / diag[i];

    for (std::size_t i = 0; i + 1 < n; ++i) {
        // For knots (0,0), (1,1), (2,4) each sigma is 1/3, so the first interval gets b = 0, c =
        // 1, d = 0, which is t squared. The last knot gets no coefficients, as no interval starts
        // there.
        knots_[i].b = s[i] - h[i] * (sigma[i + 1] + 2.0f * sigma[i]);
        knots_[i].c = 3.0f * sigma[i];
        knots_[i].d = (sigma[i + 1] - sigma[i]) / h[i];
    }
    solved_ = true;
    return true;
}

float CubicSpline::evaluate(float x) const {
    if (!solved_) return 0.0f;
    for (std::size_t i = 0; i + 1 < knots_.size(); ++i) {
        // An inner knot matches the interval that ends there; a NaN x matches none and gives 0.
        if (knots_[i].x <= x && x <= knots_[i + 1].x) {
            const Knot& k = knots_[i];
            const float t = x - k.x;
            return k.y + t * (k.b + t * (k.c + t * k.d));
        }
    }
    return 0.0f;
}
