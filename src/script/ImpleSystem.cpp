/*
 * Reports the fixed screen size and returns to the title by setting the owner scene's reboot flag.
 */
#include "script/ImpleSystem.h"

#include "core/SceneBase.h"

void ImpleSystem::getScreenSize(int* width, int* height) {
    *width = kScreenWidth;
    *height = kScreenHeight;
}

void ImpleSystem::goTitle() {
    if (m_owner) m_owner->setReboot(true);
}
