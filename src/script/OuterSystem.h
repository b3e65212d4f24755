#pragma once
// The system for scripts: screen size and the way back to the title.

class OuterSystem {
public:
    virtual ~OuterSystem() = default;
    virtual void getScreenSize(int* width, int* height) = 0;
    virtual void goTitle() = 0;
};

extern OuterSystem* g_outerSystem;
