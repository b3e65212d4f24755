/*
 * Keeps a name index beside each list of a skeleton's parts, so that a part is found by name
 * without a scan. The add functions push a part onto its list and record its position under its
 * name; the find functions turn a name back into that position, or into a pointer for skins,
 * events and animations. An unknown name gives -1 or null.
 */
#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

int lookUp(const std::unordered_map<std::string, int>& index, const std::string& name) {
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

template <class T>
void append(std::vector<T>& list, std::unordered_map<std::string, int>& index, const std::string& name, T item) {
    // The size before push_back is the position the item is about to get, so these two lines must
    // keep their order. emplace leaves an existing entry alone, so a repeated name would still be
    // found at its first position.
    index.emplace(name, int(list.size()));
    list.push_back(std::move(item));
}

}  // namespace

int SkeletonData::findBone(const std::string& name) const { return lookUp(m_bones, name); }
int SkeletonData::findSlot(const std::string& name) const { return lookUp(m_slots, name); }
int SkeletonData::findIkConstraint(const std::string& name) const { return lookUp(m_ikConstraints, name); }

const Skin* SkeletonData::findSkin(const std::string& name) const {
    const int i = lookUp(m_skins, name);
    return i < 0 ? nullptr : skins[std::size_t(i)].get();
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    const int i = lookUp(m_events, name);
    return i < 0 ? nullptr : events[std::size_t(i)].get();
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    const int i = lookUp(m_animations, name);
    return i < 0 ? nullptr : animations[std::size_t(i)].get();
}

void SkeletonData::addBone(BoneData bone) {
    // Copied first, because append takes the item by value and the move may empty bone.name while
    // the name is still needed.
    const std::string name = bone.name;
    append(bones, m_bones, name, std::move(bone));
}

void SkeletonData::addSlot(SlotData slot) {
    const std::string name = slot.name;
    append(slots, m_slots, name, std::move(slot));
}

void SkeletonData::addIkConstraint(IkConstraintData constraint) {
    const std::string name = constraint.name;
    append(ikConstraints, m_ikConstraints, name, std::move(constraint));
}

void SkeletonData::addSkin(std::unique_ptr<Skin> skin) {
    const std::string name = skin->name;
    append(skins, m_skins, name, std::move(skin));
}

void SkeletonData::addEvent(std::unique_ptr<EventData> event) {
    const std::string name = event->name;
    append(events, m_events, name, std::move(event));
}

void SkeletonData::addAnimation(std::unique_ptr<Animation> animation) {
    const std::string name = animation->name;
    append(animations, m_animations, name, std::move(animation));
}

}  // namespace skel
