#include "skeleton/IkConstraint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "skeleton/Bone.h"

namespace skel {

namespace {

constexpr float kRadians = 180 / std::numbers::pi_v<float>;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;
// Below this product of the two lengths the joint has no angle to solve for.
constexpr float kShortest = 1e-4f;

float wrapDegrees(float angle) {
    angle = std::fmod(angle, 360.0f);
    if (angle > 180) angle -= 360;
    if (angle < -180) angle += 360;
    return angle;
}

// Rotations are solved in the frame of the first bone's parent: world offsets
// with the bone's mirroring undone, turned back by the parent's world rotation
// (none when the bone does not inherit it). A bone's rotation there is its
// direction.
struct ParentFrame {
    explicit ParentFrame(const Bone& bone)
        : signX(bone.worldSignX()),
          signY(bone.worldSignY()),
          base(bone.parent && bone.data->inheritRotation ? bone.parent->worldRotation : 0) {}

    void toLocal(float dx, float dy, float& x, float& y) const {
        dx *= signX, dy *= signY;
        const float c = std::cos(base * kDegrees), s = std::sin(base * kDegrees);
        x = dx * c + dy * s;
        y = -dx * s + dy * c;
    }

    float signX, signY, base;
};

void mixInto(Bone& bone, float rotation, float mix) {
    bone.appliedRotation = bone.rotation + wrapDegrees(rotation - bone.rotation) * mix;
}

void applyOne(Bone& bone, const Bone& target, float mix) {
    const ParentFrame frame(bone);
    float x, y;
    frame.toLocal(target.worldX - bone.worldX, target.worldY - bone.worldY, x, y);
    float rotation = std::atan2(y, x) * kRadians - bone.shearX;
    if (bone.worldScaleX < 0) rotation += 180;
    mixInto(bone, rotation, mix);
}

void applyTwo(Bone& parent, Bone& child, const Bone& target, int bendDirection, float mix) {
    const ParentFrame frame(parent);
    float tx, ty;
    frame.toLocal(target.worldX - parent.worldX, target.worldY - parent.worldY, tx, ty);
    const float childX = child.x * parent.worldScaleX, childY = child.y * parent.worldScaleY;
    const float offset = std::atan2(childY, childX);
    const float len1 = std::hypot(childX, childY);
    const float len2 = child.data->length * child.worldScaleX;
    const float denominator = 2 * len1 * len2;
    if (std::fabs(denominator) < kShortest) {
        applyOne(parent, target, mix);
        return;
    }
    const float cosine = std::clamp((tx * tx + ty * ty - len1 * len1 - len2 * len2) / denominator, -1.0f, 1.0f);
    const float bend = std::acos(cosine) * float(bendDirection);
    const float reach = std::atan2(ty, tx) - std::atan2(len2 * std::sin(bend), len1 + len2 * std::cos(bend));
    const float parentRotation = (reach - offset) * kRadians;
    float childRotation = (offset + bend) * kRadians;
    if (!child.data->inheritRotation) childRotation += frame.base + parentRotation;
    mixInto(parent, parentRotation, mix);
    mixInto(child, childRotation, mix);
}

}  // namespace

void IkConstraint::apply() const {
    if (!target || bones.empty() || mix == 0) return;
    if (bones.size() == 1) applyOne(*bones[0], *target, mix);
    else applyTwo(*bones[0], *bones[1], *target, bendDirection, mix);
}

}  // namespace skel
