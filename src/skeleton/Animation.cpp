/*
 * Samples keyed timelines and writes the result into a Skeleton. Animation::apply wraps the times
 * of a loop and runs the timelines in stored order, so a later one works on what an earlier one
 * wrote. The pose timelines search for the last key at or before the time, which needs keys in
 * ascending time order, and leave the pose alone before their first key. Bone, colour, IK mix and
 * deform values are curved towards the next key and then blended by alpha; flips, attachments and
 * draw order switch at once.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "skeleton/Attachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

// An angle difference brought into [-180, 180].
float wrapDegrees(float angle) {
    // fmod leaves a value between -360 and 360, so one correction is enough: 350 becomes -10, the
    // short way round.
    angle = std::fmod(angle, 360.0f);
    if (angle > 180) angle -= 360;
    if (angle < -180) angle += 360;
    return angle;
}

// One coordinate of a cubic Bezier curve from 0 to 1. p0 and p1 are the two inner control points;
// the start point is 0, so its term drops out.
float bezier(float p0, float p1, float t) {
    const float u = 1 - t;
    return 3 * u * u * t * p0 + 3 * u * t * t * p1 + t * t * t;
}

// The index of the last key whose time is at or before time; -1 before the first.
template <class Times>
int keyAt(const Times& times, float time) {
    // upper_bound finds the first key after time, so a key exactly at time counts as reached.
    // Times 0, 1, 2 with time 1 give position 2 and so index 1.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    return int(it - times.begin()) - 1;
}

}  // namespace

float Curve::apply(float percent) const {
    switch (kind) {
        case Kind::Linear:
            return percent;
        case Kind::Stepped:
            return percent >= 1 ? 1.0f : 0.0f;
        case Kind::Bezier:
            break;
    }
    // x(t) rises from 0 to 1 for control points inside [0, 1]: find t by halving.
    const float x1 = std::clamp(cx1, 0.0f, 1.0f), x2 = std::clamp(cx2, 0.0f, 1.0f);
    // Forty halvings narrow the range to the limit of float precision, so the loop needs no
    // tolerance test.
    float lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        (bezier(x1, x2, mid) < percent ? lo : hi) = mid;
    }
    // cy1 and cy2 are not clamped, so the result may leave 0 to 1 and overshoot the next key's
    // value.
    return bezier(cy1, cy2, (lo + hi) / 2);
}

bool KeyTimeline::valuesAt(float time, float out[4]) const {
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const int i = int(after - keys.begin()) - 1;
    if (i < 0) return false;
    const Key& k = keys[std::size_t(i)];
    // From the last key on its values are held; its curve has no next key to lead to.
    if (std::size_t(i) + 1 >= keys.size()) {
        std::copy(k.values, k.values + 4, out);
        return true;
    }
    const Key& next = keys[std::size_t(i) + 1];
    const float span = next.time - k.time;
    const float percent = k.curve.apply(span > 0 ? std::clamp((time - k.time) / span, 0.0f, 1.0f) : 1.0f);
    for (int v = 0; v < 4; ++v) {
        // Rotation takes the short way: from 170 to -170 the difference of -340 becomes 20, so
        // half way gives 180 and not 0.
        const float delta =
            target == Target::Rotate ? wrapDegrees(next.values[v] - k.values[v]) : next.values[v] - k.values[v];
        out[v] = k.values[v] + delta * percent;
    }
    return true;
}

void KeyTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const {
    float v[4];
    if (!valuesAt(time, v)) return;
    // index is a slot here, so this branch must return before index is used on the bones. Colour
    // keys are absolute, while bone keys are relative to the setup pose.
    if (target == Target::Color) {
        Slot& slot = skeleton.getSlots()[std::size_t(index)];
        float* channels[4] = {&slot.r, &slot.g, &slot.b, &slot.a};
        for (int i = 0; i < 4; ++i) *channels[i] += (v[i] - *channels[i]) * alpha;
        return;
    }
    Bone& bone = skeleton.getBones()[std::size_t(index)];
    const BoneData& data = *bone.data;
    switch (target) {
        case Target::Rotate:
            // With setup rotation 30, key 20 and current rotation 10 the bone has 40 degrees to
            // go; alpha 0.5 takes it to 30.
            bone.rotation += wrapDegrees(data.rotation + v[0] - bone.rotation) * alpha;
            break;
        case Target::Translate:
            bone.x += (data.x + v[0] - bone.x) * alpha;
            bone.y += (data.y + v[1] - bone.y) * alpha;
            break;
        case Target::Scale:
            // Scale keys multiply the setup scale where the other bone keys add to it: setup 2 and
            // key 1.5 aim at 3.
            bone.scaleX += (data.scaleX * v[0] - bone.scaleX) * alpha;
            bone.scaleY += (data.scaleY * v[1] - bone.scaleY) * alpha;
            break;
        case Target::Shear:
            bone.shearX += (data.shearX + v[0] - bone.shearX) * alpha;
            bone.shearY += (data.shearY + v[1] - bone.shearY) * alpha;
            break;
        case Target::Color:
            break;
    }
}

void FlipTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float) const {
    const int i = keyAt(times, time);
    if (i < 0) return;
    Bone& target = skeleton.getBones()[std::size_t(bone)];
    (y ? target.flipY : target.flipX) = flips[std::size_t(i)] != 0;
}

void IkTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const {
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const int i = int(after - keys.begin()) - 1;
    if (i < 0) return;
    const Key& k = keys[std::size_t(i)];
    float mix = k.mix;
    if (std::size_t(i) + 1 < keys.size()) {
        const Key& next = keys[std::size_t(i) + 1];
        const float span = next.time - k.time;
        mix += (next.mix - k.mix) * k.curve.apply(span > 0 ? std::clamp((time - k.time) / span, 0.0f, 1.0f) : 1.0f);
    }
    IkConstraint& ik = skeleton.getIkConstraints()[std::size_t(constraint)];
    ik.mix += (mix - ik.mix) * alpha;
    // A direction cannot be blended, so the earlier key's value counts in full whatever alpha is.
    ik.bendDirection = k.bendDirection;
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float alpha) const {
    Slot& target = skeleton.getSlots()[std::size_t(slot)];
    // The keyed vertices fit only this attachment's layout, so another attachment in the slot must
    // not receive them.
    if (target.attachment != attachment) return;
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const int i = int(after - keys.begin()) - 1;
    if (i < 0) return;
    const Key& k = keys[std::size_t(i)];
    const std::size_t count = k.vertices.size();
    std::vector<float>& out = target.deform;
    // Mixing in starts from the setup vertices when the slot has none of its own.
    if (out.size() != count) {
        // The cast requires that attachment is a VertexAttachment. Weighted ones start from zeros,
        // unweighted ones from a copy of their vertices.
        const auto& v = static_cast<const VertexAttachment&>(*attachment);
        if (v.isWeighted()) out.assign(count, 0.0f);
        else out = v.vertices;
    }
    float percent = 0;
    const Key* next = nullptr;
    if (std::size_t(i) + 1 < keys.size()) {
        next = &keys[std::size_t(i) + 1];
        const float span = next->time - k.time;
        percent = k.curve.apply(span > 0 ? std::clamp((time - k.time) / span, 0.0f, 1.0f) : 1.0f);
    }
    for (std::size_t v = 0; v < count; ++v) {
        // next is indexed by the count of k, so neighbouring keys need the same number of
        // vertices.
        const float keyed = next ? k.vertices[v] + (next->vertices[v] - k.vertices[v]) * percent : k.vertices[v];
        out[v] += (keyed - out[v]) * alpha;
    }
}

void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float) const {
    const int i = keyAt(times, time);
    if (i < 0) return;
    const std::string& name = names[std::size_t(i)];
    skeleton.getSlots()[std::size_t(slot)].setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot, name));
}

void EventTimeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event>* events,
                          float alpha) const {
    if (!events) return;
    if (lastTime > time) {
        // Wrapped round a loop: the rest of the last pass, then from the start.
        apply(skeleton, lastTime, std::numeric_limits<float>::max(), events, alpha);
        // The test below excludes lastTime itself, so -1 lets events keyed at 0 fire. Going from
        // 0.9 to 0.2 reports the events after 0.9 first, then those up to 0.2.
        lastTime = -1;
    }
    for (const Event& e : keys)
        if (e.time > lastTime && e.time <= time) events->push_back(e);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, std::vector<Event>*, float) const {
    const int i = keyAt(times, time);
    if (i < 0) return;
    const std::vector<int>& order = orders[std::size_t(i)];
    std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    std::vector<Slot>& slots = skeleton.getSlots();
    // order holds one slot index for each place in the list: 2, 0, 1 puts slot 2 at the front.
    for (std::size_t s = 0; s < drawOrder.size(); ++s) drawOrder[s] = &slots[order.empty() ? s : std::size_t(order[s])];
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<Event>* events,
                      float alpha) const {
    if (loop && duration > 0) {
        time = std::fmod(time, duration);
        // A lastTime of -1 stays as it is, so the first pass still fires events at 0. With
        // duration 2, a step from 1.9 to 2.1 becomes 1.9 to 0.1, and EventTimeline knows the wrap
        // by lastTime being the larger.
        if (lastTime > 0) lastTime = std::fmod(lastTime, duration);
    }
    for (const auto& t : timelines) t->apply(skeleton, lastTime, time, events, alpha);
}

}  // namespace skel
