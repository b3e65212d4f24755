#pragma once
// The posed state of a bone and of a slot, with the data they were made from.
#include <string>
#include <vector>

namespace skel {

class Attachment;

struct BoneData {
    std::string name;
    int parent = -1;  // index into the skeleton data's bones, always an earlier one
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritScale = true, inheritRotation = true;
    bool flipX = false, flipY = false;
};

// World rotation and scale are kept apart from the matrix: a child adds its
// rotation to its parent's and multiplies its scale along its own axes, so a
// parent's unequal scale stretches a rotated child along the child's length
// and never skews it. Flips mirror the world axes they name.
struct Bone {
    // Whether world y grows downwards (screen coordinates); one switch for all skeletons.
    static void setYDown(bool yDown);
    static bool isYDown();

    void setToSetupPose();
    // From the parent's world transform (already updated) or, for the root,
    // from the skeleton's flips.
    void updateWorldTransform(bool skeletonFlipX, bool skeletonFlipY);
    // -1 or 1: how the world's x and y axes are mirrored for this bone.
    float worldSignX() const { return worldFlipX ? -1.0f : 1.0f; }
    float worldSignY() const { return worldFlipY != isYDown() ? -1.0f : 1.0f; }

    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool flipX = false, flipY = false;
    // The rotation the world transform uses: the animated one, or what an IK
    // constraint made of it.
    float appliedRotation = 0;
    float worldRotation = 0, worldScaleX = 1, worldScaleY = 1;
    bool worldFlipX = false, worldFlipY = false;
    // The world transform: world = (a b; c d) x local + (worldX, worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SlotData {
    std::string name;
    int bone = 0;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachmentName;
    bool additive = false;
};

struct Slot {
    // Shows attachment; a different one drops the deformed vertices.
    void setAttachment(const Attachment* value) {
        if (value != attachment) deform.clear();
        attachment = value;
    }

    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    const Attachment* attachment = nullptr;
    // Vertices of the shown mesh or box as its deform keys left them (the
    // attachment's own vertex layout); empty: its setup vertices.
    std::vector<float> deform;
};

}  // namespace skel
