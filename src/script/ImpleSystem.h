#pragma once
// The scripts' system: the logical screen size and the way back to the title.

#include "script/OuterSystem.h"

class SceneBase;

class ImpleSystem : public OuterSystem {
public:
    // The logical screen every position is given in.
    static constexpr int kScreenWidth = 1280, kScreenHeight = 720;

    explicit ImpleSystem(SceneBase* owner) : m_owner(owner) {}
    void getScreenSize(int* width, int* height) override;
    void goTitle() override;

private:
    SceneBase* m_owner;
};
