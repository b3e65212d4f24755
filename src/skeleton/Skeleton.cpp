#include "skeleton/Skeleton.h"

#include <cmath>
#include <numbers>

#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180;

void updateBone(Bone& bone, bool flipX, bool flipY) {
    const float rx = (bone.rotation + bone.shearX) * kDegrees;
    const float ry = (bone.rotation + 90 + bone.shearY) * kDegrees;
    const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
    const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
    const Bone* p = bone.parent;
    if (!p) {
        // The root carries the skeleton's flips and the y-down switch.
        const float fx = flipX ? -1.0f : 1.0f;
        const float fy = (flipY != Bone::isYDown()) ? -1.0f : 1.0f;
        bone.a = la * fx;
        bone.b = lb * fx;
        bone.c = lc * fy;
        bone.d = ld * fy;
        bone.worldX = bone.x * fx;
        bone.worldY = bone.y * fy;
        return;
    }
    bone.worldX = p->a * bone.x + p->b * bone.y + p->worldX;
    bone.worldY = p->c * bone.x + p->d * bone.y + p->worldY;
    bone.a = p->a * la + p->b * lc;
    bone.b = p->a * lb + p->b * ld;
    bone.c = p->c * la + p->d * lc;
    bone.d = p->c * lb + p->d * ld;
}

}  // namespace

Skeleton::Skeleton(const SkeletonData& data) : m_data(data) {
    m_bones.resize(data.bones.size());
    for (std::size_t i = 0; i < data.bones.size(); ++i) {
        m_bones[i].data = &data.bones[i];
        const int parent = data.bones[i].parent;
        m_bones[i].parent = parent >= 0 ? &m_bones[std::size_t(parent)] : nullptr;
    }
    m_slots.resize(data.slots.size());
    for (std::size_t i = 0; i < data.slots.size(); ++i) {
        m_slots[i].data = &data.slots[i];
        m_slots[i].bone = &m_bones[std::size_t(data.slots[i].bone)];
    }
    setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : m_bones) updateBone(bone, flipX, flipY);
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : m_bones) bone.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    m_drawOrder.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        slot.r = slot.data->r;
        slot.g = slot.data->g;
        slot.b = slot.data->b;
        slot.a = slot.data->a;
        slot.attachment =
            slot.data->attachmentName.empty() ? nullptr : getAttachment(int(i), slot.data->attachmentName);
        m_drawOrder.push_back(&slot);
    }
}

const Attachment* Skeleton::getAttachment(int slot, const std::string& name) const {
    if (m_skin)
        if (const Attachment* found = m_skin->get(slot, name)) return found;
    return m_data.defaultSkin ? m_data.defaultSkin->get(slot, name) : nullptr;
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* skin = m_data.findSkin(name);
    if (!skin) return false;
    m_skin = skin;
    return true;
}

}  // namespace skel
