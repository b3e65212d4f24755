#pragma once
// Everything read from a skeleton file; shared by the skeletons posed from it.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/Attachment.h"
#include "skeleton/Bone.h"
#include "skeleton/IkConstraint.h"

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

// Lookups by name go through maps, so reading a file with many bones, slots
// or animations stays linear in its size.
struct SkeletonData {
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    int findIkConstraint(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;

    // Append and index; the name must not be taken yet.
    void addBone(BoneData bone);
    void addSlot(SlotData slot);
    void addIkConstraint(IkConstraintData constraint);
    void addSkin(std::unique_ptr<Skin> skin);
    void addEvent(std::unique_ptr<EventData> event);
    void addAnimation(std::unique_ptr<Animation> animation);

    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // setup draw order
    std::vector<IkConstraintData> ikConstraints;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    float width = 0, height = 0;

private:
    std::unordered_map<std::string, int> m_bones, m_slots, m_ikConstraints, m_skins, m_events, m_animations;
};

}  // namespace skel
