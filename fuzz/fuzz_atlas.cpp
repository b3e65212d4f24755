// A skeleton's atlas text, read as a character reads its own, then a small
// skeleton whose pictures come from it posed through its animation.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "SkeletonPose.h"
#include "skeleton/Bone.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {
// The attachments "body" and "face" are the names to be found in the atlas under test. "wait" is
// the first animation, so it loops, and the 0.6 s that poseEverything() plays run past its last
// key at 0.5 s.
constexpr std::string_view kSkeleton = R"({
 "skeleton": {"spine": "2.1.27"},
 "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 38, "rotation": 10}],
 "slots": [{"name": "body", "bone": "body", "attachment": "body"},
           {"name": "face", "bone": "body", "attachment": "face"}],
 "skins": {"default": {
   "body": {"body": {"width": 96, "height": 76}},
   "face": {"face": {"x": 12, "width": 40, "height": 26, "rotation": 90}}}},
 "animations": {"wait": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 20}]}}}}
})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    // Static, so that it outlives every atlas that was given its address.
    static RecordingPageLoader loader;
    // The axis direction is a setting of the Bone class, not of one skeleton, so it is set once
    // before any is read.
    static const bool yDown = [] {
        skel::Bone::setYDown(true);
        return true;
    }();
    (void)yDown;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    guarded([&] {
        std::string error;
        std::unique_ptr<skel::Atlas> atlas = skel::Atlas::parse(text, "chara.atlas", "spine", "", &loader, error);
        // Leaves only the lambda; guarded() still does its clearing afterwards.
        if (!atlas) return;
        for (const auto& region : atlas->getRegions()) atlas->findRegion(region->name);
        // The reader holds a pointer to the atlas, which is declared earlier and so is destroyed
        // after both reader and skeleton.
        skel::SkeletonJson json(atlas.get());
        if (std::unique_ptr<skel::SkeletonData> skeleton = json.read(kSkeleton, "chara.json"))
            poseEverything(*skeleton);
    });
    return 0;
}
