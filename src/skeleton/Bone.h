#pragma once
// The posed state of a bone and of a slot, with the data they were made from.
#include <string>

namespace skel {

class Attachment;

struct BoneData {
    std::string name;
    int parent = -1;  // index into the skeleton data's bones, always an earlier one
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritScale = true, inheritRotation = true;
};

struct Bone {
    // Whether world y grows downwards (screen coordinates); one switch for all skeletons.
    static void setYDown(bool yDown);
    static bool isYDown();

    void setToSetupPose();

    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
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
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    const Attachment* attachment = nullptr;
};

}  // namespace skel
