/*
 * Plays animations on a loaded skeleton. Names are resolved through the skeleton data, the state
 * runs the animations and writes the pose, and its events come back through a callback that passes
 * them to the outside listener.
 */
#include "kari/SpineSkeletonAnimation.h"

namespace spine {

// The base class is built first, so getSkeletonData() is ready for the mix table, and the state is
// then built on that table.
SkeletonAnimation::SkeletonAnimation(DirectGraphic& graphics, ImageLayer& images, const std::string& jsonFile,
                                     const std::string& atlasFile, const std::string& pagePicture, float scale)
    : Skeleton(graphics, images, jsonFile, atlasFile, pagePicture, scale),
      m_stateData(std::make_unique<skel::AnimationStateData>(getSkeletonData())),
      m_state(std::make_unique<skel::AnimationState>(*m_stateData)) {
    // The callback captures nothing and finds its way back through rendererObject, so this must be
    // set before the state can report an event.
    m_state->rendererObject = this;
    m_state->listener = [](skel::AnimationState& state, int track, skel::EventType type, const skel::Event* event,
                           int loopCount) {
        static_cast<SkeletonAnimation*>(state.rendererObject)
            ->onAnimationStateEvent(track, int(type), event, loopCount);
    };
}

// The state goes before the mix table it reads, both before the skeleton.
SkeletonAnimation::~SkeletonAnimation() {
    // Detached first, so no event can reach this object while it is being taken apart.
    m_state->listener = nullptr;
    m_state.reset();
    m_stateData.reset();
}

void SkeletonAnimation::setAnimation(const std::string& name) {
    if (const skel::Animation* animation = getSkeletonData().findAnimation(name))
        m_state->setAnimation(0, animation, false);
}

void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float seconds) {
    const skel::Animation* a = getSkeletonData().findAnimation(from);
    const skel::Animation* b = getSkeletonData().findAnimation(to);
    if (a && b) m_stateData->setMix(a, b, seconds);
}

void SkeletonAnimation::update(float seconds) {
    const float d = seconds * timeScale;
    getSkeleton().time += d;
    m_state->update(d);
    m_state->apply(getSkeleton());
    // Apply only changes the pose; without this step the world transforms would still belong to
    // the previous one.
    getSkeleton().updateWorldTransform();
}

void SkeletonAnimation::onAnimationStateEvent(int track, int type, const skel::Event* event, int loopCount) {
    if (listener) listener->onAnimationStateEvent(this, track, type, event, loopCount);
}

}  // namespace spine
