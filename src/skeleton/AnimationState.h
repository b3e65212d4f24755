#pragma once
// Plays animations on tracks and crossfades between them by a mix table, and
// tells a listener when entries start, end, complete a pass and fire events.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "skeleton/Animation.h"

namespace skel {

class Skeleton;
struct SkeletonData;

// Mix durations in seconds between pairs of animations.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : m_data(data) {}

    void setMix(const Animation* from, const Animation* to, float duration) { m_mixes[{from, to}] = duration; }
    float getMix(const Animation* from, const Animation* to) const;
    const SkeletonData& getSkeletonData() const { return m_data; }

    float defaultMix = 0;

private:
    const SkeletonData& m_data;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float time = 0;
    float lastTime = -1;  // the time last applied; -1 fires keys at time 0
    float endTime = 0;
    float timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    std::shared_ptr<TrackEntry> previous;  // faded out while mixTime < mixDuration
};

// Numbered as the file format's runtimes number them.
enum class EventType { Start = 0, End = 1, Complete = 2, Event = 3 };

class AnimationState {
public:
    // (state, track, type, the user event for Event, the passes completed for Complete)
    using Listener = std::function<void(AnimationState&, int, EventType, const Event*, int)>;

    explicit AnimationState(const AnimationStateData& data) : m_data(data) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Replaces what the track plays: End for the replaced entry, then Start for
    // the new one, before this returns. A mix between the two animations in
    // the table crossfades from the old pose.
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Advances every track; a non-looping entry that has been applied at its end
    // is taken off its track (End) and the skeleton keeps its last pose.
    void update(float delta);
    // Poses the skeleton and reports the events and completed passes.
    void apply(Skeleton& skeleton);
    void clearTrack(int track);
    void clearTracks();
    TrackEntry* getCurrent(int track) const;

    Listener listener;
    void* rendererObject = nullptr;
    float timeScale = 1;

private:
    void notify(int track, EventType type, const Event* event, int loopCount);

    const AnimationStateData& m_data;
    std::vector<std::shared_ptr<TrackEntry>> m_tracks;
    std::vector<Event> m_events;
};

}  // namespace skel
