#pragma once
// A skeleton with its animation state and mix table; it tells one listener of
// the state's events.
#include <memory>
#include <string>

#include "kari/SpineSkeleton.h"
#include "skeleton/AnimationState.h"

namespace spine {

class SkeletonAnimation;

// Event types: 0 start, 1 end, 2 complete, 3 user event.
class SEL_AnimationStateEventListener {
public:
    virtual void onAnimationStateEvent(SkeletonAnimation* skeleton, int track, int type, const skel::Event* event,
                                       int loopCount) = 0;
    virtual ~SEL_AnimationStateEventListener() = default;
};

class SkeletonAnimation : public Skeleton {
public:
    SkeletonAnimation(DirectGraphic& graphics, ImageLayer& images, const std::string& jsonFile,
                      const std::string& atlasFile, const std::string& pagePicture, float scale);
    ~SkeletonAnimation() override;

    // Plays the animation once on track 0, replacing what played; an unknown name does nothing.
    void setAnimation(const std::string& name);
    // The crossfade time between two animations; nothing when either is unknown.
    void setMix(const std::string& from, const std::string& to, float seconds);
    // Advances the state by seconds x timeScale, poses the skeleton and updates its world transform.
    void update(float seconds) override;
    virtual void onAnimationStateEvent(int track, int type, const skel::Event* event, int loopCount);

    skel::AnimationState& getState() { return *m_state; }

    SEL_AnimationStateEventListener* listener = nullptr;

private:
    std::unique_ptr<skel::AnimationStateData> m_stateData;
    std::unique_ptr<skel::AnimationState> m_state;
};

}  // namespace spine
