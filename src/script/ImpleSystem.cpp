#include "script/ImpleSystem.h"

#include "core/SceneBase.h"

namespace {

// The logical screen every position is given in.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

}  // namespace

void ImpleSystem::getScreenSize(int* width, int* height) {
    *width = kScreenWidth;
    *height = kScreenHeight;
}

void ImpleSystem::goTitle() {
    if (m_owner) m_owner->setReboot(true);
}
