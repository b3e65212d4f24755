#include "skeleton/SkeletonData.h"

namespace skel {

int SkeletonData::findBone(const std::string& name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return int(i);
    return -1;
}

const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s->name == name) return s.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const auto& e : events)
        if (e->name == name) return e.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a->name == name) return a.get();
    return nullptr;
}

}  // namespace skel
