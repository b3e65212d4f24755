/*
 * Computes a bone's world position, rotation, scale and matrix from its local pose and its parent.
 * Parents must be updated first, and appliedRotation must be set beforehand, because the setup
 * pose does not touch it. The y direction is one flag shared by all bones.
 */
#include "skeleton/Bone.h"

#include <cmath>
#include <numbers>

namespace skel {

namespace {
bool g_yDown = false;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;
}  // namespace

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
    flipX = data->flipX;
    flipY = data->flipY;
}

void Bone::updateWorldTransform(bool skeletonFlipX, bool skeletonFlipY) {
    if (parent) {
        const Bone& p = *parent;
        // The position follows the parent's whole matrix even when rotation or scale is not
        // inherited.
        worldX = p.a * x + p.b * y + p.worldX;
        worldY = p.c * x + p.d * y + p.worldY;
        worldScaleX = data->inheritScale ? p.worldScaleX * scaleX : scaleX;
        worldScaleY = data->inheritScale ? p.worldScaleY * scaleY : scaleY;
        worldRotation = data->inheritRotation ? p.worldRotation + appliedRotation : appliedRotation;
        // Two flips on the same axis cancel out.
        worldFlipX = p.worldFlipX != flipX;
        worldFlipY = p.worldFlipY != flipY;
    } else {
        worldX = skeletonFlipX ? -x : x;
        // The y-down flag is left out of worldFlipY because worldSignY adds it; storing it here
        // too would cancel it.
        worldY = (skeletonFlipY != g_yDown) ? -y : y;
        worldScaleX = scaleX;
        worldScaleY = scaleY;
        worldRotation = appliedRotation;
        worldFlipX = skeletonFlipX != flipX;
        worldFlipY = skeletonFlipY != flipY;
    }
    const float rx = (worldRotation + shearX) * kDegrees;
    const float ry = (worldRotation + 90 + shearY) * kDegrees;
    const float sx = worldSignX(), sy = worldSignY();
    a = std::cos(rx) * worldScaleX * sx;
    b = std::cos(ry) * worldScaleY * sx;
    c = std::sin(rx) * worldScaleX * sy;
    d = std::sin(ry) * worldScaleY * sy;
}

}  // namespace skel
