// A skeleton's JSON, read over a small atlas as a character reads its own,
// then posed through its skins and animations.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "SkeletonPose.h"
#include "skeleton/Bone.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {
// The two regions cover both placements: "body" is upright and whole, while "face" is rotated and
// trimmed, 40 by 26 kept of 44 by 30, which leaves a margin of 2 on each side.
constexpr std::string_view kAtlas =
    "\nchara.png\nsize: 128,128\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 96, 76\n  orig: 96, 76\n  offset: 0, 0\n  index: -1\n"
    "face\n  rotate: true\n  xy: 0, 78\n  size: 40, 26\n  orig: 44, 30\n  offset: 2, 2\n  index: -1\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    static RecordingPageLoader loader;
    // Built on the first input only and released from its owner, so one atlas lasts for the whole
    // run and every later reader shares it; the y direction is set before the parse.
    static const skel::Atlas* atlas = [] {
        skel::Bone::setYDown(true);
        std::string error;
        return skel::Atlas::parse(kAtlas, "chara.atlas", "spine", "", &loader, error).release();
    }();
    skel::SkeletonJson json(atlas);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    guarded([&] {
        if (std::unique_ptr<skel::SkeletonData> skeleton = json.read(text, "chara.json")) poseEverything(*skeleton);
    });
    return 0;
}
