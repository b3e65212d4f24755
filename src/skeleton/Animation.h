#pragma once
// Animations: timelines of keys for bones and slots, events and draw order.
#include <memory>
#include <string>
#include <vector>

namespace skel {

class Attachment;
class Skeleton;
struct EventData;

// A user event as a timeline fires it.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// How the value goes from one key to the next.
struct Curve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    // The share of the way to the next key at the given share of the time.
    float apply(float percent) const;
};

class Timeline {
public:
    virtual ~Timeline() = default;
    // Poses the skeleton at time; alpha 1 sets the keyed values, less mixes them
    // into the current pose. Events keyed in (lastTime, time] are appended.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
                       float alpha) const = 0;
    virtual float getDuration() const = 0;
};

// Keys with a time, a curve and up to four values.
class KeyTimeline : public Timeline {
public:
    enum class Target { Rotate, Translate, Scale, Shear, Color };
    struct Key {
        float time = 0;
        float values[4] = {};
        Curve curve;
    };

    KeyTimeline(Target target, int index) : target(target), index(index) {}
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return keys.empty() ? 0 : keys.back().time; }

    Target target;
    int index;  // bone or slot
    std::vector<Key> keys;

private:
    // The keyed values at time; false before the first key.
    bool valuesAt(float time, float out[4]) const;
};

class AttachmentTimeline : public Timeline {
public:
    explicit AttachmentTimeline(int slot) : slot(slot) {}
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int slot;
    std::vector<float> times;
    std::vector<std::string> names;  // empty: no attachment
};

// A bone's flip along x or y, held from key to key.
class FlipTimeline : public Timeline {
public:
    FlipTimeline(int bone, bool y) : bone(bone), y(y) {}
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    int bone;
    bool y;  // flipY, else flipX
    std::vector<float> times;
    std::vector<char> flips;
};

// An IK constraint's mix (curved from key to key) and bend direction (held).
class IkTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        float mix = 1;
        int bendDirection = 1;
        Curve curve;
    };

    explicit IkTimeline(int constraint) : constraint(constraint) {}
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return keys.empty() ? 0 : keys.back().time; }

    int constraint;
    std::vector<Key> keys;
};

// The vertices of one mesh or box in one slot, curved from key to key; the
// slot takes them only while it shows that attachment.
class DeformTimeline : public Timeline {
public:
    struct Key {
        float time = 0;
        std::vector<float> vertices;  // the attachment's deform layout
        Curve curve;
    };

    DeformTimeline(int slot, const Attachment* attachment) : slot(slot), attachment(attachment) {}
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return keys.empty() ? 0 : keys.back().time; }

    int slot;
    const Attachment* attachment;
    std::vector<Key> keys;
};

class EventTimeline : public Timeline {
public:
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return keys.empty() ? 0 : keys.back().time; }

    std::vector<Event> keys;
};

class DrawOrderTimeline : public Timeline {
public:
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events, float alpha) const override;
    float getDuration() const override { return times.empty() ? 0 : times.back(); }

    std::vector<float> times;
    std::vector<std::vector<int>> orders;  // slot indices; empty: the setup order
};

class Animation {
public:
    // Poses the skeleton at time; a looping animation wraps time and lastTime
    // into its duration, so events after lastTime to the end fire before those
    // from the start.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
               float alpha = 1) const;

    std::string name;
    float duration = 0;
    std::vector<std::unique_ptr<Timeline>> timelines;
};

}  // namespace skel
