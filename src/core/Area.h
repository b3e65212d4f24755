#pragma once
// An axis-aligned rectangle of screen units: x to x + w and y to y + h.

class Area {
public:
    Area() = default;
    Area(int x, int y, int w, int h) : x(x), y(y), w(w), h(h) {}
    virtual ~Area() = default;
    Area(const Area&) = default;
    Area& operator=(const Area&) = default;

    // True when the rectangles overlap or touch: the distance of the centres
    // is at most the sum of the half sizes on both axes (halves truncated).
    bool intersects(const Area& other) const;

    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The Euclidean distance of two integer points.
float pointDistance(int x1, int y1, int x2, int y2);
