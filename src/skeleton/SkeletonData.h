#pragma once
// Everything read from a skeleton file; shared by the skeletons posed from it.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/Attachment.h"
#include "skeleton/Bone.h"

namespace skel {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class Skin {
public:
    explicit Skin(std::string name) : name(std::move(name)) {}

    void add(int slot, const std::string& key, std::unique_ptr<Attachment> attachment) {
        attachments[{slot, key}] = std::move(attachment);
    }
    const Attachment* get(int slot, const std::string& key) const {
        const auto it = attachments.find({slot, key});
        return it == attachments.end() ? nullptr : it->second.get();
    }

    std::string name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments;
};

struct SkeletonData {
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;

    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // setup draw order
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    float width = 0, height = 0;
};

}  // namespace skel
