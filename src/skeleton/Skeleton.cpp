/*
 * Builds a posed skeleton from shared data and keeps it up to date. Bones, slots and constraints
 * point into the data and into m_bones, so the data must outlive the skeleton and m_bones must not
 * be resized after construction. The constructor sets only the setup pose; updateWorldTransform
 * has to run before world positions are read, and again after the pose changes.
 */
#include "skeleton/Skeleton.h"

#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

// The bone at first and every bone below it, parents before children.
std::vector<Bone*> bonesFrom(std::vector<Bone>& bones, const SkeletonData& data, int first) {
    // One pass is enough because a parent's index is lower than its child's. For parents -1, 0, 1,
    // 0 and first = 1, bones 1 and 2 are marked; bone 3 hangs from bone 0 and is left out.
    std::vector<char> below(bones.size(), 0);
    std::vector<Bone*> out;
    for (std::size_t i = std::size_t(first); i < bones.size(); ++i) {
        const int parent = data.bones[i].parent;
        below[i] = int(i) == first || (parent >= first && below[std::size_t(parent)]);
        if (below[i]) out.push_back(&bones[i]);
    }
    return out;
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
    m_ikConstraints.resize(data.ikConstraints.size());
    for (std::size_t i = 0; i < data.ikConstraints.size(); ++i) {
        const IkConstraintData& ik = data.ikConstraints[i];
        IkConstraint& constraint = m_ikConstraints[i];
        constraint.data = &ik;
        for (const int bone : ik.bones) constraint.bones.push_back(&m_bones[std::size_t(bone)]);
        constraint.target = &m_bones[std::size_t(ik.target)];
        // The list starts at the constraint's first bone, so that index list must not be empty.
        constraint.affected = bonesFrom(m_bones, data, ik.bones.front());
    }
    setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : m_bones) {
        // Starting again from the animated rotation keeps the last update's IK result from
        // carrying over.
        bone.appliedRotation = bone.rotation;
        bone.updateWorldTransform(flipX, flipY);
    }
    for (const IkConstraint& constraint : m_ikConstraints) {
        constraint.apply();
        // Refreshing the chain before the next constraint runs lets that one solve from the result
        // of this one.
        for (Bone* bone : constraint.affected) bone->updateWorldTransform(flipX, flipY);
    }
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : m_bones) bone.setToSetupPose();
    for (IkConstraint& constraint : m_ikConstraints) constraint.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // The draw order goes back to the order of the slots in the data.
    m_drawOrder.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        slot.r = slot.data->r;
        slot.g = slot.data->g;
        slot.b = slot.data->b;
        slot.a = slot.data->a;
        slot.setAttachment(slot.data->attachmentName.empty() ? nullptr
                                                             : getAttachment(int(i), slot.data->attachmentName));
        // setAttachment keeps the deformed vertices when the attachment stays the same, so they
        // are cleared here as well.
        slot.deform.clear();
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
    // Setting the skin already in use changes no slot. Otherwise each entry's key gives the slot
    // and the name to look up in the new skin.
    if (const Skin* old = m_skin ? m_skin : m_data.defaultSkin; old && old != skin)
        for (const auto& [key, attachment] : old->attachments) {
            Slot& slot = m_slots[std::size_t(key.first)];
            // A slot showing something else, or nothing, is left alone; one without a counterpart
            // in the new skin keeps its old attachment.
            if (slot.attachment != attachment.get()) continue;
            if (const Attachment* replacement = skin->get(key.first, key.second)) slot.setAttachment(replacement);
        }
    m_skin = skin;
    return true;
}

}  // namespace skel
