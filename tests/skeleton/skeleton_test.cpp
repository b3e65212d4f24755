// The skeletal-animation runtime against poses worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {

using namespace skel;

// An absolute limit rather than a relative one: positions here reach 180 units in float, and the
// bezier cases use control points cut to six digits (0.333333 for 1/3), so exact equality cannot
// be asked for.
constexpr float kTolerance = 1e-3f;

// An upper arm of 100 rotated by "swing" from 0 to 90 degrees over a second,
// with a forearm 80 long at its end; the curve of the first key is spliced in.
std::string armJson(const std::string& curve) {
    // The curve text lands directly behind the first key's angle, so it must be empty (a linear
    // key) or begin with a comma. The two "hold" animations carry the same angle on both of their
    // keys, so whatever a mixing test reads from them depends on the mix alone and not on the time
    // within the animation.
    return R"({
      "skeleton": {"spine": "2.1.27"},
      "bones": [
        {"name": "root"},
        {"name": "upper", "parent": "root", "length": 100},
        {"name": "lower", "parent": "upper", "x": 100, "length": 80}
      ],
      "slots": [{"name": "hand", "bone": "lower"}],
      "animations": {
        "swing": {"bones": {"upper": {"rotate": [
          {"time": 0, "angle": 0)" +
           curve + R"(}, {"time": 1, "angle": 90}]}}},
        "hold30": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 30}, {"time": 0.5, "angle": 30}]}}},
        "hold90": {"bones": {"upper": {"rotate": [{"time": 0, "angle": 90}, {"time": 0.5, "angle": 90}]}}}
      }
    })";
}

// Reads without an atlas and under the fixed file name "arm.json", which the refusal cases look
// for at the head of the message. A failed read gives a null pointer; the error text is copied out
// on success as well, so a caller can print it from its assertion.
std::unique_ptr<SkeletonData> readJson(const std::string& text, std::string* error = nullptr) {
    SkeletonJson json(nullptr);
    auto data = json.read(text, "arm.json");
    if (error) *error = json.getError();
    return data;
}

// The y direction is a static setting of Bone and so shared by all skeletons. The destructor puts
// it back even when a fatal assertion leaves the test early, which keeps later tests in a y-up
// world. It goes back to false, not to the earlier value, so these guards must not be nested.
class YDown {
public:
    explicit YDown(bool on) { Bone::setYDown(on); }
    ~YDown() { Bone::setYDown(false); }
};

// The expected angle is 90 times the curve's y at the given time. Linear: 0.25 gives 22.5. Bezier:
// 0.8 cubed is 0.512, which gives 46.08. Stepped: the first key's 0 holds right up to the second
// key, so 0.999 still gives 0 and 1.0 jumps to 90.
struct ArmCase {
    const char* curve;
    float time;
    float angle;  // of the upper arm, worked out from the curve
};

class ArmPose : public ::testing::TestWithParam<ArmCase> {};

TEST_P(ArmPose, ForearmFollowsTheUpperArm) {
    const ArmCase& c = GetParam();
    auto data = readJson(armJson(c.curve));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // The time span starts at -1 so that a key at 0 lies inside it. Looping is off, which is why
    // the case at 2 seconds stays on the last key's 90 degrees instead of wrapping round.
    data->findAnimation("swing")->apply(skeleton, -1, c.time, false, nullptr);
    // Applying an animation changes the bones' local values only; the world position and axes
    // checked below are worked out here, so this call has to come after apply.
    skeleton.updateWorldTransform();
    const float rad = c.angle * std::numbers::pi_v<float> / 180;
    // Bones keep the order of the JSON: 0 is the root, 1 the upper arm, 2 the forearm.
    const Bone& lower = skeleton.getBones()[2];
    EXPECT_NEAR(skeleton.getBones()[1].rotation, c.angle, kTolerance);
    // The forearm starts 100 along the upper arm's x axis, so its origin runs on a circle of
    // radius 100 around the root.
    EXPECT_NEAR(lower.worldX, 100 * std::cos(rad), kTolerance);
    EXPECT_NEAR(lower.worldY, 100 * std::sin(rad), kTolerance);
    // The forearm's tip, 80 along its own x axis.
    EXPECT_NEAR(lower.a * 80 + lower.worldX, 180 * std::cos(rad), kTolerance);
    // The members a and c are the x and y parts of the bone's own x axis in the world. The forearm
    // has no rotation of its own, so its tip lies on the same ray at 100 + 80 = 180; at 22.5
    // degrees that is a height of about 68.88.
    EXPECT_NEAR(lower.c * 80 + lower.worldY, 180 * std::sin(rad), kTolerance);
}

// The bezier (1/3, 0) (2/3, 0) has x(t) = t and y(t) = t^3.
INSTANTIATE_TEST_SUITE_P(Curves, ArmPose,
                         ::testing::Values(ArmCase{"", 0.0f, 0.0f}, ArmCase{"", 0.25f, 22.5f}, ArmCase{"", 0.5f, 45.0f},
                                           ArmCase{"", 2.0f, 90.0f}, ArmCase{R"(, "curve": "stepped")", 0.5f, 0.0f},
                                           ArmCase{R"(, "curve": "stepped")", 0.999f, 0.0f},
                                           ArmCase{R"(, "curve": "stepped")", 1.0f, 90.0f},
                                           ArmCase{R"(, "curve": [0.333333, 0, 0.666667, 0])", 0.5f, 11.25f},
                                           ArmCase{R"(, "curve": [0.333333, 0, 0.666667, 0])", 0.8f, 46.08f}));

TEST(SkeletonPose, YDownAndFlipMirrorTheWorld) {
    auto data = readJson(armJson(""));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // The pose is applied once for all four cases. Mirroring takes effect in updateWorldTransform,
    // so each case only has to recompute the world from the same local rotation.
    data->findAnimation("swing")->apply(skeleton, -1, 0.5f, false, nullptr);
    // Half a second into the swing is 45 degrees, where sine and cosine are both the root of one
    // half, so h is about 70.71.
    const float h = 100 * std::sqrt(0.5f);
    struct Case {
        bool yDown, flipX;
        float x, y;
    } cases[] = {{false, false, h, h}, {true, false, h, -h}, {true, true, -h, -h}, {false, true, -h, h}};
    for (const Case& c : cases) {
        // The guard must stay alive until the transform has been updated; it ends with each round,
        // so no case inherits the direction of the one before.
        YDown yDown(c.yDown);
        skeleton.flipX = c.flipX;
        skeleton.updateWorldTransform();
        // The two flags are printed with a failure because the table has no names for its rows.
        EXPECT_NEAR(skeleton.getBones()[2].worldX, c.x, kTolerance) << c.yDown << c.flipX;
        EXPECT_NEAR(skeleton.getBones()[2].worldY, c.y, kTolerance) << c.yDown << c.flipX;
    }
}

// Stands in for a renderer and numbers the pages in the order they are loaded, so a test can tell
// which pages were released and in what order. It must outlive the atlas, whose destruction calls
// back into unloadPage.
class CountingLoader : public AtlasTextureLoader {
public:
    void loadPage(AtlasPage& page, const std::string& path) override {
        paths.push_back(path);
        // The path is stored first, so the numbers start at 1.
        page.rendererObject = int(paths.size());
    }
    void unloadPage(AtlasPage& page) override { unloaded.push_back(page.rendererObject); }
    std::vector<std::string> paths;
    std::vector<int> unloaded;
};

// A blank line parts the two pages, and the text itself starts with one, which the parser has to
// pass over. "arm" is stored turned: its 40 by 20 picture takes up 20 by 40 pixels of the page,
// which leaves the space from x = 32 free for "head".
const char* kAtlas = R"(
body.png
size: 128,128
format: RGBA8888
filter: Linear,Linear
repeat: none
arm
  rotate: true
  xy: 0, 0
  size: 40, 20
  orig: 40, 20
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 32, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1

face.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
eye
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

TEST(Atlas, ReadsPagesRegionsAndAsksForTextures) {
    CountingLoader loader;
    std::string error;
    {
        // The inner block ends the atlas's life before the loader's, so that the unloading can be
        // checked afterwards.
        auto atlas = Atlas::parse(kAtlas, "chara.atlas", "chara", "", &loader, error);
        ASSERT_TRUE(atlas) << error;
        ASSERT_EQ(atlas->getPages().size(), 2u);
        EXPECT_EQ(loader.paths, (std::vector<std::string>{"chara/body.png", "chara/face.png"}));
        const AtlasRegion* head = atlas->findRegion("head");
        ASSERT_TRUE(head);
        // Texture coordinates are fractions of the page: head starts at x = 32 of 128, which is
        // 0.25, and ends at y = 0 + 16 of 128, which is 0.125.
        EXPECT_FLOAT_EQ(head->u, 0.25f);
        EXPECT_FLOAT_EQ(head->v2, 0.125f);
        // A region points at its page without owning it; the atlas holds the pages, so regions are
        // valid only as long as the atlas is.
        EXPECT_EQ(atlas->findRegion("eye")->page, atlas->getPages()[1].get());
        EXPECT_EQ(atlas->getPages()[1]->minFilter, "Nearest");
    }
    // Each page is handed back exactly once, in the order of loading.
    EXPECT_EQ(loader.unloaded, (std::vector<int>{1, 2}));
}

TEST(Atlas, AnOverridePictureServesEveryPage) {
    CountingLoader loader;
    std::string error;
    auto atlas = Atlas::parse(kAtlas, "chara.atlas", "", "chara_2.png", &loader, error);
    ASSERT_TRUE(atlas) << error;
    // The loader is still asked once per page, so the same path turns up twice and both pages get
    // a texture object of their own.
    EXPECT_EQ(loader.paths, (std::vector<std::string>{"chara_2.png", "chara_2.png"}));
}

TEST(Atlas, MalformedTextIsRefusedWithFileAndLine) {
    // Each text is paired with a part of the message it must produce. Line numbers count from 1.
    // In the "outside its page" case the region starts at 60 and is 8 wide, so it ends at 68 on a
    // page of 64.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"p.png\nsize: 64,-1\n", "line 2: \"size\" is negative"},
        {"p.png\nsize: 64\n", "\"size\" needs 2 numbers"},
        {"p.png\nsize: 64,64\nr\n  xy: a, 0\n", "line 4: \"xy\" is not a number"},
        {"p.png\nsize: 64,64\nr\n  xy: 60, 0\n  size: 8, 8\n", "outside its page"},
        {"size: 64,64\n", "a page picture name is expected"},
        {"p.png\nsize: 64,64\nr\n  size: -8, 8\n", "\"size\" is negative"},
    };
    for (const auto& c : cases) {
        CountingLoader loader;
        std::string error;
        EXPECT_FALSE(Atlas::parse(c.text, "bad.atlas", "", "", &loader, error)) << c.text;
        EXPECT_NE(error.find("bad.atlas"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Text can turn out to be bad after a page has been loaded already, so a refusal has to
        // release what it took. Equal counts also cover the texts refused before any load.
        EXPECT_EQ(loader.paths.size(), loader.unloaded.size()) << "pages left loaded: " << c.text;
    }
}

TEST(RegionAttachment, RotatedRegionWorldVertices) {
    CountingLoader loader;
    std::string error;
    auto atlas = Atlas::parse(kAtlas, "chara.atlas", "", "", &loader, error);
    ASSERT_TRUE(atlas);
    // With an atlas given, the reader ties the region attachment "arm" to the atlas region of that
    // name, from which its texture coordinates come.
    SkeletonJson json(atlas.get());
    auto data = json.read(R"({
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 100, "y": 50}],
      "slots": [{"name": "arm", "bone": "arm", "attachment": "arm"}],
      "skins": {"default": {"arm": {"arm": {"x": 10, "y": 5, "rotation": 90, "width": 40, "height": 20}}}}
    })",
                          "arm.json");
    ASSERT_TRUE(data) << json.getError();
    Skeleton skeleton(*data);
    // The skeleton's own position is not part of the bones' world position; it is passed to
    // computeWorldVertices separately and added there. Were it in both, the corners would come out
    // 1000 too far right.
    skeleton.x = 1000;
    skeleton.updateWorldTransform();
    const Slot& slot = skeleton.getSlots()[0];
    ASSERT_TRUE(slot.attachment);
    // This check has to stop the test on a mismatch, since the cast below does no checking of its
    // own.
    ASSERT_EQ(slot.attachment->kind, Attachment::Kind::Region);
    const auto& region = static_cast<const RegionAttachment&>(*slot.attachment);
    float v[8];
    region.computeWorldVertices(skeleton.x, skeleton.y, *slot.bone, v);
    // Corners (-20,-10) (-20,10) (20,10) (20,-10) turned a quarter left, moved by
    // (10, 5), by the bone's (100, 50) and the skeleton's 1000.
    const float expected[8] = {1120, 35, 1100, 35, 1100, 75, 1120, 75};
    // The first corner traced: (-20, -10) turned a quarter left is (10, -20), plus (10, 5) is (20,
    // -15), plus the bone's (100, 50) is (120, 35), plus 1000 is (1120, 35).
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], expected[i], kTolerance) << i;
    // The packed picture lies turned: the original's top edge runs up the left side.
    const float uvs[8] = {20 / 128.f, 40 / 128.f, 0, 40 / 128.f, 0, 0, 20 / 128.f, 0};
    // Turned on the page, the region spans 20 pixels across and 40 down from the page's corner, so
    // u ends at 20/128 and v at 40/128. The corners run in the same order as the vertices.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(region.uvs[i], uvs[i], 1e-6f) << i;
}

TEST(AnimationState, MixesHalfwayBetweenTwoAnimations) {
    auto data = readJson(armJson(""));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    AnimationStateData mixes(*data);
    // A mix belongs to one direction only. Going from hold30 to hold90 takes 0.2 seconds, while
    // the way back has no entry, which the last part of the test relies on.
    mixes.setMix(data->findAnimation("hold30"), data->findAnimation("hold90"), 0.2f);
    AnimationState state(mixes);
    state.setAnimation(0, data->findAnimation("hold30"), true);
    state.update(0.1f);
    state.apply(skeleton);
    EXPECT_NEAR(skeleton.getBones()[1].rotation, 30, kTolerance);
    state.setAnimation(0, data->findAnimation("hold90"), true);
    state.update(0.1f);
    state.apply(skeleton);
    // 0.1 of the 0.2 seconds have passed, so the weight is one half: 30 + (90 - 30) * 0.5 = 60.
    EXPECT_NEAR(skeleton.getBones()[1].rotation, 60, kTolerance);
    state.update(0.1f);
    state.apply(skeleton);
    EXPECT_NEAR(skeleton.getBones()[1].rotation, 90, kTolerance);
    // Once the mix is complete the replaced entry is let go, so it no longer takes part in the
    // pose.
    EXPECT_FALSE(state.getCurrent(0)->previous);
    // Without a mix the change is immediate.
    state.setAnimation(0, data->findAnimation("hold30"), true);
    state.update(0.05f);
    state.apply(skeleton);
    EXPECT_NEAR(skeleton.getBones()[1].rotation, 30, kTolerance);
}

// Both animations last one second. "attack" has an event right at its start and one in the middle,
// so a loop's seam and its inside can be told apart; "step" declares no number and is reported
// with 0.
const char* kEventJson = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "events": {"hit": {"int": 7}, "step": {}},
  "animations": {
    "attack": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 40}]}},
      "events": [{"time": 0, "name": "step"}, {"time": 0.5, "name": "hit"}]
    },
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]}}}
  }
})";

TEST(AnimationState, EventOrderAcrossALoopAndAReplacement) {
    auto data = readJson(kEventJson);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    AnimationStateData mixes(*data);
    AnimationState state(mixes);
    std::vector<std::string> log;
    state.listener = [&](AnimationState&, int track, EventType type, const Event* e, int loops) {
        // Indexed by the numeric value of EventType, so the names must stay in the order of that
        // enum.
        static const char* names[] = {"start", "end", "complete", "event"};
        std::string line = std::to_string(track) + " " + names[int(type)];
        // Only keyed events carry an Event; for start, end and complete the pointer is null and
        // the line stops after the name.
        if (e) line += " " + e->data->name + " " + std::to_string(e->intValue);
        if (type == EventType::Complete) line += " " + std::to_string(loops);
        log.push_back(line);
    };
    // Time moves forward in update, and the pose follows in apply, so a step needs both calls in
    // this order.
    const auto step = [&](float seconds) {
        state.update(seconds);
        state.apply(skeleton);
    };
    // The rows share one state and build on each other, so their order matters. From 0.75 to 1.25
    // the loop's seam is crossed: the new round's "step" is reported before the completion of the
    // old one. Replacing an animation reports its end before the start of the next. "idle" does
    // not loop: it completes when 1 second is passed, ends one step later and then stays quiet.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    } table[] = {
        {"set attack", [&] { state.setAnimation(0, data->findAnimation("attack"), true); }, {"0 start"}},
        {"to 0.25", [&] { step(0.25f); }, {"0 event step 0"}},
        {"to 0.75", [&] { step(0.5f); }, {"0 event hit 7"}},
        {"to 1.25", [&] { step(0.5f); }, {"0 event step 0", "0 complete 1"}},
        {"to 1.75", [&] { step(0.5f); }, {"0 event hit 7"}},
        {"to 2.25", [&] { step(0.5f); }, {"0 event step 0", "0 complete 2"}},
        {"set idle", [&] { state.setAnimation(0, data->findAnimation("idle"), false); }, {"0 end", "0 start"}},
        {"to 0.6", [&] { step(0.6f); }, {}},
        {"to 1.2", [&] { step(0.6f); }, {"0 complete 1"}},
        {"after the end", [&] { step(0.1f); }, {"0 end"}},
        {"held", [&] { step(0.1f); }, {}},
    };
    for (const auto& row : table) {
        // Emptied per row, so that each row is compared with its own callbacks alone.
        log.clear();
        row.act();
        EXPECT_EQ(log, row.expected) << row.what;
    }
    // A finished entry that did not loop holds its last pose.
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones()[1].rotation, 20, kTolerance);
    // The track itself is empty by now; the 20 degrees of idle's last key remain because nothing
    // has written to the bone since.
    EXPECT_EQ(state.getCurrent(0), nullptr);
}

TEST(AnimationState, SlotTimelinesSetColourAttachmentAndDrawOrder) {
    auto data = readJson(R"({
      "bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "x"}, {"name": "b", "bone": "root"},
                {"name": "c", "bone": "root"}],
      "skins": {"default": {"a": {"x": {}, "y": {"type": "clipping"}}}},
      "animations": {"blink": {
        "slots": {"a": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}],
                        "attachment": [{"time": 0.5, "name": "y"}, {"time": 0.8, "name": null}]}},
        "drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 0.9}]
      }}
    })");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Animation* blink = data->findAnimation("blink");
    // This time falls exactly on the attachment key and the draw order key, and a key counts as
    // reached at its own time. The colour is halfway from all ones to all zeros.
    blink->apply(skeleton, -1, 0.5f, false, nullptr);
    const Slot& a = skeleton.getSlots()[0];
    EXPECT_NEAR(a.r, 0.5f, kTolerance);
    EXPECT_NEAR(a.a, 0.5f, kTolerance);
    ASSERT_TRUE(a.attachment);
    // An attachment type the runtime does not draw is no reason to refuse the file; it is kept
    // with its type name and can still be set by a timeline.
    EXPECT_EQ(a.attachment->kind, Attachment::Kind::Unsupported);
    EXPECT_EQ(a.attachment->typeName, "clipping");
    const auto order = [&] {
        std::string s;
        for (const Slot* slot : skeleton.getDrawOrder()) s += slot->data->name;
        return s;
    };
    // An offset of 2 moves "a" from place 0 to place 2, and the others close up: "abc" becomes
    // "bca".
    EXPECT_EQ(order(), "bca");
    blink->apply(skeleton, 0.5f, 0.85f, false, nullptr);
    // The key at 0.8 has a null name, which empties the slot.
    EXPECT_EQ(a.attachment, nullptr);
    blink->apply(skeleton, 0.85f, 0.95f, false, nullptr);
    // A draw order key without offsets, as the one at 0.9, brings back the setup order.
    EXPECT_EQ(order(), "abc");
    // The slot was emptied by the animation, so getting "x" back shows that the setup attachment
    // is looked up anew.
    skeleton.setSlotsToSetupPose();
    ASSERT_TRUE(a.attachment);
    EXPECT_EQ(a.attachment->name, "x");
}

TEST(SkeletonJson, ScaleAppliesToLengthsPositionsAndSizes) {
    SkeletonJson json(nullptr);
    // Has to be set before read, because the lengths are scaled while the data is being built.
    json.scale = 0.5f;
    auto data = json.read(R"({"bones": [{"name": "root", "x": 10, "y": -4, "length": 30, "scaleX": 2}],
      "slots": [{"name": "s", "bone": "root"}],
      "skins": {"default": {"s": {"r": {"x": 8, "width": 20, "height": 10}}}},
      "animations": {"m": {"bones": {"root": {"translate": [{"time": 0.5, "x": 4, "y": 6}]}}}}})",
                          "s.json");
    ASSERT_TRUE(data) << json.getError();
    EXPECT_FLOAT_EQ(data->bones[0].x, 5);
    EXPECT_FLOAT_EQ(data->bones[0].y, -2);
    EXPECT_FLOAT_EQ(data->bones[0].length, 15);
    // A bone's scale is a plain factor and no length, so it is left as written.
    EXPECT_FLOAT_EQ(data->bones[0].scaleX, 2);
    const auto* r = static_cast<const RegionAttachment*>(data->defaultSkin->get(0, "r"));
    EXPECT_FLOAT_EQ(r->x, 4);
    EXPECT_FLOAT_EQ(r->width, 10);
    // Times are not scaled either; the duration is the time of the last key.
    EXPECT_FLOAT_EQ(data->findAnimation("m")->duration, 0.5f);
    Skeleton skeleton(*data);
    data->findAnimation("m")->apply(skeleton, -1, 1, false, nullptr);
    // A translate key is added to the setup position, both halved: 10 * 0.5 + 4 * 0.5 = 7. Time 1
    // lies beyond the only key, whose value holds.
    EXPECT_FLOAT_EQ(skeleton.getBones()[0].x, 7);
}

TEST(SkeletonJson, MalformedSkeletonsAreRefusedWithTheFileAndTheFault) {
    // The number 1e300 is valid JSON but too large for a float, hence "out of range". In the last
    // case a single slot is to move five places, which leads outside a draw order of length one.
    const struct {
        const char* json;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "the skeleton is not an object"},
        {R"({"bones": []})", "has no bones"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "parent \"c\" is not an earlier bone"},
        {R"({"bones": [{"name": "a"}, {"name": "b"}]})", "only the first bone may be the root"},
        {R"({"bones": [{"name": "a", "length": -3}]})", "\"length\" is negative"},
        {R"({"bones": [{"name": "a", "x": "left"}]})", "\"x\" is not a number"},
        {R"({"bones": [{"name": "a", "x": 1e300}]})", "out of range"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "bone \"z\" does not exist"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})", "not a colour"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"r": {"width": -1}}}}})",
         "\"width\" is negative"},
        {R"({"bones": [{"name": "a"}], "skins": {"default": {"q": {}}}})", "slot \"q\" does not exist"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
             [{"time": 1}, {"time": 0.5}]}}}}})",
         "key times go backwards"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})",
         "\"time\" is negative"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"events": [{"name": "boom"}]}}})",
         "event \"boom\" is not declared"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
             [{"curve": [1, 2]}]}}}}})",
         "needs four numbers"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "animations": {"m":
             {"drawOrder": [{"offsets": [{"slot": "s", "offset": 5}]}]}}})",
         "leaves the draw order"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readJson(c.json, &error)) << c.json;
        // Searching backwards from position 0 can only match at the very start, so this asks for
        // the file name as a prefix.
        EXPECT_EQ(error.rfind("arm.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(SkeletonJson, ARegionMissingFromTheAtlasIsNamed) {
    CountingLoader loader;
    std::string error;
    auto atlas = Atlas::parse(kAtlas, "chara.atlas", "", "", &loader, error);
    SkeletonJson json(atlas.get());
    // The atlas has only arm, head and eye. An attachment without a path or type is taken as a
    // region of its own name, so "tail" fails the whole read.
    EXPECT_FALSE(json.read(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
                              "skins": {"default": {"s": {"tail": {}}}}})",
                           "c.json"));
    EXPECT_NE(json.getError().find("region \"tail\" is not in the atlas"), std::string::npos) << json.getError();
}

TEST(SkeletonJson, ConstraintsAndEmptyMeshesLoad) {
    std::string error;
    // Constraints, an empty mesh, an empty "ffd" block and a "shear" timeline must all pass the
    // reader without an error.
    auto data = readJson(R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
      "ik": [{"name": "k", "bones": ["b"], "target": "a"}],
      "slots": [{"name": "s", "bone": "b", "attachment": "m", "blend": "additive"}],
      "skins": {"default": {"s": {"m": {"type": "skinnedmesh", "uvs": [], "vertices": []}}}},
      "animations": {"m": {"ffd": {}, "bones": {"b": {"shear": [{"time": 0}]}}}}})",
                         &error);
    ASSERT_TRUE(data) << error;
    EXPECT_TRUE(data->slots[0].additive);
    Skeleton skeleton(*data);
    // A new skeleton already stands in its setup pose, so the attachment is there before any
    // animation is applied.
    EXPECT_EQ(skeleton.getSlots()[0].attachment->kind, Attachment::Kind::Mesh);
    EXPECT_EQ(data->ikConstraints.size(), 1u);
}

}  // namespace
