#include "skeleton/Bone.h"

namespace skel {

namespace {
bool g_yDown = false;
}

void Bone::setYDown(bool yDown) { g_yDown = yDown; }
bool Bone::isYDown() { return g_yDown; }

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

}  // namespace skel
