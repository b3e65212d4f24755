#include "script/ImpleSystem.h"

#include "core/SceneBase.h"
#include "core/WindowManager.h"

void ImpleSystem::getScreenSize(int* width, int* height) {
    *width = WindowManager::kScreenWidth;
    *height = WindowManager::kScreenHeight;
}

void ImpleSystem::goTitle() {
    if (m_owner) m_owner->setReboot(true);
}
