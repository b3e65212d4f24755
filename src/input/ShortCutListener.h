#pragma once

// Receives the short-cut keys (ids of ShortCutId). Returning true stops the
// dispatch of this frame.
class ShortCutListener {
public:
    virtual bool onShortCut(int id) = 0;
    virtual bool onShortCutRelease(int id) = 0;

protected:
    ~ShortCutListener() = default;
};
