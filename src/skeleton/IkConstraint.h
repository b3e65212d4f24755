#pragma once
// Turns one bone, or a bone and its child, so that the chain's end reaches a
// target bone; mix blends between the animated and the reaching rotation.
#include <string>
#include <vector>

namespace skel {

struct Bone;

struct IkConstraintData {
    std::string name;
    std::vector<int> bones;  // one bone, or a bone and then its child
    int target = 0;
    int bendDirection = 1;  // 1: the joint bends counter-clockwise (y up), -1: clockwise
    float mix = 1;
};

struct IkConstraint {
    // Sets the bones' applied rotations from their world transforms (already
    // updated) and the target's world position.
    void apply() const;
    void setToSetupPose() {
        bendDirection = data->bendDirection;
        mix = data->mix;
    }

    const IkConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    int bendDirection = 1;
    float mix = 1;
    // The bones whose world transform follows from the constrained ones, in
    // update order (the first constrained bone and every bone below it).
    std::vector<Bone*> affected;
};

}  // namespace skel
