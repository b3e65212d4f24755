/*
 * Runs one current entry per track, with at most one older entry fading out behind it. update
 * advances the clocks, then apply poses the skeleton in track order and stores lastTime, by which
 * the next update sees that a non-looping entry has shown its end. The listener is called in the
 * middle of this work and may change tracks, so the methods hold their own shared_ptr to an entry
 * and compare it with the track after a call.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace skel {

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    // The pair is ordered: a mix set from one animation to another does not count for the way
    // back.
    const auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? defaultMix : it->second;
}

void AnimationState::notify(int track, EventType type, const Event* event, int loopCount) {
    if (listener) listener(*this, track, type, event, loopCount);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (track < 0 || !animation) return nullptr;
    if (std::size_t(track) >= m_tracks.size()) m_tracks.resize(std::size_t(track) + 1);
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->duration;
    // Kept alive here: the listener may replace the track again.
    const std::shared_ptr<TrackEntry> replaced = m_tracks[std::size_t(track)];
    if (replaced) {
        entry->mixDuration = m_data.getMix(replaced->animation, animation);
        // Without a mix duration previous stays null, so apply does not divide by zero.
        if (entry->mixDuration > 0) {
            // Fading from a fade that is not yet half done keeps its older pose.
            const bool keepOlder =
                replaced->previous && replaced->mixDuration > 0 && replaced->mixTime / replaced->mixDuration < 0.5f;
            // At 0.1 of a 0.4 second mix (a quarter) the older entry goes on fading; at 0.3 the
            // replaced one takes its place. The reset below keeps the chain at one entry.
            entry->previous = keepOlder ? replaced->previous : replaced;
            replaced->previous.reset();
        }
    }
    m_tracks[std::size_t(track)] = entry;
    if (replaced) notify(track, EventType::End, nullptr, 0);
    // The listener may have replaced the entry during End; then this one gets no Start.
    if (m_tracks[std::size_t(track)] == entry) notify(track, EventType::Start, nullptr, 0);
    return entry.get();
}

void AnimationState::update(float delta) {
    delta *= timeScale;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        const std::shared_ptr<TrackEntry> current = m_tracks[i];
        if (!current) continue;
        const float d = delta * current->timeScale;
        current->time += d;
        if (current->previous) {
            // The old entry runs at the new entry's time scale, not at its own.
            current->previous->time += d;
            current->mixTime += d;
        }
        // Only apply sets lastTime, so an entry that passes its end in this update stays until its
        // last pose was applied.
        if (!current->loop && current->lastTime >= current->endTime) clearTrack(int(i));
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        const std::shared_ptr<TrackEntry> current = m_tracks[i];
        if (!current) continue;
        float time = current->time;
        if (!current->loop && time > current->endTime) time = current->endTime;
        m_events.clear();
        float alpha = 1;
        if (const std::shared_ptr<TrackEntry> previous = current->previous) {
            float previousTime = previous->time;
            if (!previous->loop && previousTime > previous->endTime) previousTime = previous->endTime;
            // The old pose is set in full and the new one mixed over it: mixTime 0.1 of 0.4 gives
            // alpha 0.25. The null list keeps the fading entry from firing events.
            previous->animation->apply(skeleton, previousTime, previousTime, previous->loop, nullptr);
            alpha = current->mixTime / current->mixDuration;
            if (alpha >= 1) {
                alpha = 1;
                current->previous.reset();
            }
        }
        current->animation->apply(skeleton, current->lastTime, time, current->loop, &m_events, alpha);
        const std::vector<Event> fired = std::move(m_events);
        for (const Event& e : fired) {
            if (m_tracks[i] != current) break;
            notify(int(i), EventType::Event, &e, 0);
        }
        if (m_tracks[i] != current) continue;
        const float end = current->endTime;
        bool complete;
        // An empty animation completes once, at its first apply. A loop completes when the number
        // of full passes grows: with end 2, going from 1.9 to 2.1 raises it from 0 to 1.
        if (end <= 0) complete = current->lastTime < 0;
        else if (current->loop)
            complete = std::floor(current->time / end) > std::floor(std::max(current->lastTime, 0.0f) / end);
        else complete = current->lastTime < end && current->time >= end;
        // Must come after the test above, which needs the old value.
        current->lastTime = current->time;
        if (complete) notify(int(i), EventType::Complete, nullptr, end > 0 ? int(current->time / end) : 1);
    }
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || std::size_t(track) >= m_tracks.size() || !m_tracks[std::size_t(track)]) return;
    // The track is emptied before End is sent, so the listener can start a new animation on it.
    const std::shared_ptr<TrackEntry> cleared = std::move(m_tracks[std::size_t(track)]);
    m_tracks[std::size_t(track)].reset();
    notify(track, EventType::End, nullptr, 0);
}

void AnimationState::clearTracks() {
    for (std::size_t i = 0; i < m_tracks.size(); ++i) clearTrack(int(i));
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || std::size_t(track) >= m_tracks.size()) return nullptr;
    return m_tracks[std::size_t(track)].get();
}

}  // namespace skel
