#pragma once
// One posed instance of skeleton data: bones, slots, IK constraints, draw
// order, position, flip and colour.
#include <string>
#include <vector>

#include "skeleton/Bone.h"
#include "skeleton/IkConstraint.h"

namespace skel {

class Attachment;
class Skin;
struct SkeletonData;

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Bones from their animated values, then each IK constraint in file order
    // turns its bones and the bones below them follow.
    void updateWorldTransform();
    void setToSetupPose() {
        setBonesToSetupPose();
        setSlotsToSetupPose();
    }
    // Bones and IK constraints.
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // The attachment under that name for the slot: the skin's, else the default skin's.
    const Attachment* getAttachment(int slot, const std::string& name) const;
    // A named skin of the data; false (skin unchanged) when there is none. A
    // slot showing an attachment of the skin it replaces (the default skin
    // when none was set) shows the new skin's attachment under the same name,
    // when it has one.
    bool setSkin(const std::string& name);

    const SkeletonData& getData() const { return m_data; }
    Bone* getRootBone() { return m_bones.empty() ? nullptr : &m_bones[0]; }
    std::vector<Bone>& getBones() { return m_bones; }
    const std::vector<Bone>& getBones() const { return m_bones; }
    std::vector<Slot>& getSlots() { return m_slots; }
    std::vector<Slot*>& getDrawOrder() { return m_drawOrder; }
    std::vector<IkConstraint>& getIkConstraints() { return m_ikConstraints; }

    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    float r = 1, g = 1, b = 1, a = 1;
    float time = 0;

private:
    const SkeletonData& m_data;
    const Skin* m_skin = nullptr;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::vector<Slot*> m_drawOrder;
    std::vector<IkConstraint> m_ikConstraints;
};

}  // namespace skel
