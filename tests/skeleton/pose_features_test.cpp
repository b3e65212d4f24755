// The rest of the 2.x format against poses worked out by hand: inherit flags,
// unequal parent scale, bone flips, IK, meshes (plain and weighted), deform
// keys, bounding boxes, skins, limits and what is read past. World y grows
// upwards here unless a case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {

using namespace skel;

constexpr float kTolerance = 1e-3f;
constexpr float kHalfRoot2 = 70.7107f;  // 100 x cos 45

std::unique_ptr<SkeletonData> readJson(const std::string& text, std::string* error = nullptr,
                                       std::vector<std::string>* warnings = nullptr) {
    SkeletonJson json(nullptr);
    auto data = json.read(text, "pose.json");
    if (error) *error = json.getError();
    if (warnings) *warnings = json.getWarnings();
    return data;
}

class YDown {
public:
    explicit YDown(bool on) { Bone::setYDown(on); }
    ~YDown() { Bone::setYDown(false); }
};

// The point at (length, 0) in a bone's own space.
void tipOf(const Bone& bone, float length, float& x, float& y) {
    x = bone.a * length + bone.worldX;
    y = bone.c * length + bone.worldY;
}

struct InheritCase {
    const char* what;
    const char* parent;  // bone keys spliced into "p"
    const char* child;   // bone keys spliced into "c"
    float childX, childY, tipX, tipY;
};

class Inherit : public ::testing::TestWithParam<InheritCase> {};

// "p" at the origin; "c" 100 along p's x axis, 100 long: its tip is worked out by hand.
TEST_P(Inherit, ChildTipLiesWhereTheFormatPutsIt) {
    const InheritCase& c = GetParam();
    auto data = readJson(std::string(R"({"bones": [{"name": "root"},
        {"name": "p", "parent": "root")") +
                         c.parent + R"(},
        {"name": "c", "parent": "p", "x": 100, "length": 100)" +
                         c.child + "}]}");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    const Bone& child = skeleton.getBones()[2];
    float x, y;
    tipOf(child, 100, x, y);
    EXPECT_NEAR(child.worldX, c.childX, kTolerance) << c.what;
    EXPECT_NEAR(child.worldY, c.childY, kTolerance) << c.what;
    EXPECT_NEAR(x, c.tipX, kTolerance) << c.what;
    EXPECT_NEAR(y, c.tipY, kTolerance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bones, Inherit,
    ::testing::Values(
        // p scaled (2, 1): c sits at (200, 0); turned 90 it keeps p's scale
        // along its own axes, 2 along its length: the tip is 200 up, not 100.
        InheritCase{"unequal parent scale", R"(, "scaleX": 2)", R"(, "rotation": 90)", 200, 0, 200, 200},
        // p turned 90 with scale (2, 1): c at p's x of 100 scaled 2 is (0, 200);
        // c adds p's 90 and is 2 long along its length: tip (0, 400).
        InheritCase{"turned parent with unequal scale", R"(, "rotation": 90, "scaleX": 2)", "", 0, 200, 0, 400},
        // c ignores p's 90: it points along world x from (0, 100).
        InheritCase{"inheritRotation false", R"(, "rotation": 90)", R"(, "inheritRotation": false)", 0, 100, 100, 100},
        // c ignores p's scale 2: 100 long, turned 90, from (200, 0).
        InheritCase{"inheritScale false", R"(, "scaleX": 2, "scaleY": 2)", R"(, "rotation": 90, "inheritScale": false)",
                    200, 0, 200, 100},
        // The later spelling: neither rotation nor scale, only the position (0, 200).
        InheritCase{"transform onlyTranslation", R"(, "rotation": 90, "scaleX": 2, "scaleY": 2)",
                    R"(, "transform": "onlyTranslation")", 0, 200, 100, 200}));

struct FlipCase {
    const char* animation;
    float time;
    float handX, handY;
};

class FlipKeys : public ::testing::TestWithParam<FlipCase> {};

// "arm" at (50, 0), "hand" 100 along it. flipX from 0.5 mirrors the world x of
// everything below the arm round it; flipY (with the arm turned 90) the world y.
TEST_P(FlipKeys, HandMirrorsRoundTheArm) {
    const FlipCase& c = GetParam();
    auto data = readJson(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 50},
        {"name": "hand", "parent": "arm", "x": 100}],
      "animations": {
        "flipX": {"bones": {"arm": {"flipX": [{"time": 0, "x": false}, {"time": 0.5, "x": true}]}}},
        "flipY": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 90}],
                                    "flipY": [{"time": 0, "y": false}, {"time": 0.5, "y": true}]}}}}})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    data->findAnimation(c.animation)->apply(skeleton, -1, c.time, false, nullptr);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones()[2].worldX, c.handX, kTolerance) << c.animation << " " << c.time;
    EXPECT_NEAR(skeleton.getBones()[2].worldY, c.handY, kTolerance) << c.animation << " " << c.time;
    skeleton.setBonesToSetupPose();
    EXPECT_FALSE(skeleton.getBones()[1].flipX || skeleton.getBones()[1].flipY);
}

INSTANTIATE_TEST_SUITE_P(Bones, FlipKeys,
                         ::testing::Values(FlipCase{"flipX", 0.25f, 150, 0}, FlipCase{"flipX", 0.5f, -50, 0},
                                           FlipCase{"flipY", 0.25f, 50, 100}, FlipCase{"flipY", 0.75f, 50, -100}));

struct IkCase {
    const char* what;
    std::string ik;  // the constraint
    bool yDown, flipX;
    float elbowX, elbowY, tipX, tipY;  // where "lower" starts and ends
};

class Ik : public ::testing::TestWithParam<IkCase> {};

// "upper" at the origin, 100 long; "lower" at its end, 100 long; "target"
// at (100, 100) of the root, "high" at (0, 100), "far" at (300, 0).
TEST_P(Ik, BonesReachTheTarget) {
    const IkCase& c = GetParam();
    YDown yDown(c.yDown);
    auto data = readJson(std::string(R"({"bones": [{"name": "root"},
        {"name": "upper", "parent": "root", "length": 100},
        {"name": "lower", "parent": "upper", "x": 100, "length": 100},
        {"name": "target", "parent": "root", "x": 100, "y": 100},
        {"name": "high", "parent": "root", "y": 100},
        {"name": "far", "parent": "root", "x": 300}],
      "ik": [)") + c.ik + "]}");
    ASSERT_TRUE(data) << c.what;
    Skeleton skeleton(*data);
    skeleton.flipX = c.flipX;
    skeleton.updateWorldTransform();
    const Bone& lower = skeleton.getBones()[2];
    float x, y;
    tipOf(lower, 100, x, y);
    EXPECT_NEAR(lower.worldX, c.elbowX, kTolerance) << c.what;
    EXPECT_NEAR(lower.worldY, c.elbowY, kTolerance) << c.what;
    EXPECT_NEAR(x, c.tipX, kTolerance) << c.what;
    EXPECT_NEAR(y, c.tipY, kTolerance) << c.what;
}

std::string leg(const std::string& keys = "", const char* target = "target") {
    return std::string(R"({"name": "leg", "bones": ["upper", "lower"], "target": ")") + target + "\"" + keys + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Constraints, Ik,
    ::testing::Values(
        // One bone turns to point at (0, 100): 90 degrees; lower follows straight on.
        IkCase{"one bone", R"({"name": "aim", "bones": ["upper"], "target": "high"})", false, false, 0, 100, 0, 200},
        // Mix 0.5: halfway from 0 to 90.
        IkCase{"one bone, mix 0.5", R"({"name": "aim", "bones": ["upper"], "target": "high", "mix": 0.5})", false,
               false, kHalfRoot2, kHalfRoot2, 2 * kHalfRoot2, 2 * kHalfRoot2},
        // Two bones of 100 reaching (100, 100): the joint is a right angle.
        // Bending positive (counter-clockwise) keeps upper at 0 and turns lower 90.
        IkCase{"two bones, bend positive", leg(), false, false, 100, 0, 100, 100},
        // Bending negative turns upper to 90 and lower by -90.
        IkCase{"two bones, bend negative", leg(R"(, "bendPositive": false)"), false, false, 0, 100, 100, 100},
        // Mix 0.5 bending positive: upper stays 0, lower turns 45.
        IkCase{"two bones, bend positive, mix 0.5", leg(R"(, "mix": 0.5)"), false, false, 100, 0, 100 + kHalfRoot2,
               kHalfRoot2},
        // Mix 0.5 bending negative: upper 45, lower -45 (world 0).
        IkCase{"two bones, bend negative, mix 0.5", leg(R"(, "mix": 0.5, "bendPositive": false)"), false, false,
               kHalfRoot2, kHalfRoot2, 100 + kHalfRoot2, kHalfRoot2},
        // Out of reach at (300, 0): the chain lies straight towards it.
        IkCase{"two bones, out of reach", leg("", "far"), false, false, 100, 0, 200, 0},
        // A flipped skeleton mirrors the whole answer: the target is at (-100, 100).
        IkCase{"two bones, flipped", leg(), false, true, -100, 0, -100, 100},
        // Screen coordinates: the target lies at (100, -100) and the bend mirrors too.
        IkCase{"two bones, y down", leg(), true, false, 100, 0, 100, -100}));

TEST(Ik, MixKeysBlendAndBendKeysHold) {
    auto data = readJson(R"({"bones": [{"name": "root"},
        {"name": "upper", "parent": "root", "length": 100},
        {"name": "lower", "parent": "upper", "x": 100, "length": 100},
        {"name": "target", "parent": "root", "x": 100, "y": 100}],
      "ik": [{"name": "leg", "bones": ["upper", "lower"], "target": "target"}],
      "animations": {"kick": {"ik": {"leg": [{"time": 0, "mix": 0}, {"time": 1, "mix": 1, "bendPositive": false}]}}}})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // At 0.5 the mix is 0.5 and the first key's bend (positive) holds: lower at 45.
    data->findAnimation("kick")->apply(skeleton, -1, 0.5f, false, nullptr);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones()[2].worldRotation, 45, kTolerance);
    // At the last key: full mix bending negative, upper at 90.
    data->findAnimation("kick")->apply(skeleton, 0.5f, 1, false, nullptr);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones()[1].worldRotation, 90, kTolerance);
    skeleton.setBonesToSetupPose();
    EXPECT_EQ(skeleton.getIkConstraints()[0].bendDirection, 1);
    EXPECT_FLOAT_EQ(skeleton.getIkConstraints()[0].mix, 1);
}

// "a" at the origin and "b" at (100, 0) under the root. "cloth" is weighted:
// point 0 all on a at (0, 0); point 1 half on a at (50, 0), half on b at
// (-50, 0); point 2 all on b at (0, 50). "patch" is a plain mesh on a, "hit" a
// box on b. "pose" turns a by 90 and moves b up to (100, 100); "wave" moves
// patch's point 1 by (10, 5) at 0 back to its setup at 1; "tug" moves cloth's
// second weight entry (point 1 on a) by (10, 0).
const char* kMeshJson = R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"},
    {"name": "b", "parent": "root", "x": 100}],
  "slots": [{"name": "cloth", "bone": "a", "attachment": "cloth"}, {"name": "patch", "bone": "a", "attachment": "patch"},
            {"name": "hit", "bone": "b", "attachment": "hit"}],
  "skins": {"default": {
    "cloth": {"cloth": {"type": "skinnedmesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "hull": 3,
              "vertices": [1, 1, 0, 0, 1,  2, 1, 50, 0, 0.5, 2, -50, 0, 0.5,  1, 2, 0, 50, 1]}},
    "patch": {"patch": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
              "vertices": [0, 0, 20, 0, 0, 20]}},
    "hit": {"hit": {"type": "boundingbox", "vertices": [0, 0, 10, 0, 10, 10, 0, 10]}}}},
  "animations": {
    "pose": {"bones": {"a": {"rotate": [{"time": 0, "angle": 90}]}, "b": {"translate": [{"time": 0, "y": 100}]}}},
    "wave": {"ffd": {"default": {"patch": {"patch": [{"time": 0, "offset": 2, "vertices": [10, 5]}, {"time": 1}]}}}},
    "tug": {"deform": {"default": {"cloth": {"cloth": [{"time": 0, "offset": 2, "vertices": [10, 0]}]}}}}}})";

struct MeshCase {
    const char* what;
    const char* animation;  // empty: the setup pose
    float time;
    int slot;
    std::vector<float> points;
};

class Meshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(Meshes, PointsFollowTheirBonesAndKeys) {
    const MeshCase& c = GetParam();
    auto data = readJson(kMeshJson);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.x = 1000;
    if (*c.animation) data->findAnimation(c.animation)->apply(skeleton, -1, c.time, false, nullptr);
    skeleton.updateWorldTransform();
    const Slot& slot = skeleton.getSlots()[std::size_t(c.slot)];
    const auto& attachment = dynamic_cast<const VertexAttachment&>(*slot.attachment);
    std::vector<float> out(std::size_t(attachment.getPointCount()) * 2);
    attachment.computeWorldVertices(skeleton, slot, out.data());
    ASSERT_EQ(out.size(), c.points.size()) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], c.points[i] + (i % 2 ? 0 : 1000), kTolerance) << c.what << " number " << i;
}

INSTANTIATE_TEST_SUITE_P(Attachments, Meshes,
                         ::testing::Values(
                             // Point 1: half of a's (50, 0) and half of b's (100 - 50, 0).
                             MeshCase{"weighted, setup", "", 0, 0, {0, 0, 50, 0, 100, 50}},
                             // a turned 90 puts its (50, 0) at (0, 50); b at (100, 100) puts its
                             // (-50, 0) at (50, 100): half of each is (25, 75). Point 2 is b's (0, 50).
                             MeshCase{"weighted, posed", "pose", 0, 0, {0, 0, 25, 75, 100, 150}},
                             // The keyed offset moves a's share of point 1 to (60, 0): (60 + 50) / 2.
                             MeshCase{"weighted, deformed", "tug", 0, 0, {0, 0, 55, 0, 100, 50}},
                             MeshCase{"plain, setup", "", 0, 1, {0, 0, 20, 0, 0, 20}},
                             // Halfway back from (30, 5) to (20, 0).
                             MeshCase{"plain, deformed halfway", "wave", 0.5f, 1, {0, 0, 25, 2.5f, 0, 20}},
                             MeshCase{"plain, deformed at the first key", "wave", 0, 1, {0, 0, 30, 5, 0, 20}},
                             // The box on b, b moved to (100, 100).
                             MeshCase{"bounding box, posed", "pose", 0, 2, {100, 100, 110, 100, 110, 110, 100, 110}}));

TEST(Meshes, DeformLeavesWithTheAttachment) {
    auto data = readJson(kMeshJson);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    data->findAnimation("wave")->apply(skeleton, -1, 0, false, nullptr);
    Slot& slot = skeleton.getSlots()[1];
    EXPECT_EQ(slot.deform.size(), 6u);
    const Attachment* patch = slot.attachment;
    slot.setAttachment(nullptr);
    EXPECT_TRUE(slot.deform.empty());
    slot.setAttachment(patch);
    // Another attachment than the keyed one takes no keys.
    slot.setAttachment(skeleton.getSlots()[0].attachment);
    data->findAnimation("wave")->apply(skeleton, -1, 0, false, nullptr);
    EXPECT_TRUE(slot.deform.empty());
}

const char* kMeshAtlas = R"(
cloth.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
flat
  rotate: false
  xy: 0, 0
  size: 32, 16
  orig: 32, 16
  offset: 0, 0
  index: -1
turned
  rotate: 90
  xy: 0, 32
  size: 32, 16
  orig: 32, 16
  offset: 0, 0
  index: -1
)";

TEST(Meshes, UvsMapIntoTheRegionAlsoWhenItIsTurned) {
    std::string error;
    auto atlas = Atlas::parse(kMeshAtlas, "cloth.atlas", "", "", nullptr, error);
    ASSERT_TRUE(atlas) << error;
    SkeletonJson json(atlas.get());
    auto data = json.read(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
      "skins": {"default": {"s": {
        "flat": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 1, 1]},
        "turned": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 1, 1]}
      }}}})",
                          "cloth.json");
    ASSERT_TRUE(data) << json.getError();
    const auto uvsOf = [&](const char* name) {
        return static_cast<const MeshAttachment*>(data->defaultSkin->get(0, name))->uvs;
    };
    // flat spans u 0 to 0.5 and v 0 to 0.25 of the page.
    EXPECT_EQ(uvsOf("flat"), (std::vector<float>{0, 0, 0.5f, 0, 0.5f, 0.25f}));
    // turned lies packed 16 wide and 32 high at (0, 32): the picture's top-left
    // is the packed bottom-left, its top-right the packed top-left, its
    // bottom-right the packed top-right.
    EXPECT_EQ(uvsOf("turned"), (std::vector<float>{0, 1, 0, 0.5f, 0.25f, 0.5f}));
}

// "default" has a hat and a cap for slot "head"; "red" and "blue" a hat each,
// "blue" also a cap.
const char* kSkinJson = R"({"bones": [{"name": "root"}],
  "slots": [{"name": "head", "bone": "root", "attachment": "hat"}, {"name": "back", "bone": "root"}],
  "skins": {"default": {"head": {"hat": {"name": "plain hat"}, "cap": {"name": "plain cap"}}},
            "red": {"head": {"hat": {"name": "red hat"}}, "back": {"cape": {"name": "red cape"}}},
            "blue": {"head": {"hat": {"name": "blue hat"}, "cap": {"name": "blue cap"}}}}})";

TEST(Skins, ASkinChangeSwapsWhatCameFromTheOldSkin) {
    auto data = readJson(kSkinJson);
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    Slot& head = skeleton.getSlots()[0];
    const auto shown = [&](const Slot& slot) { return slot.attachment ? slot.attachment->name : std::string("-"); };
    const struct {
        const char* what;
        std::function<void()> act;
        const char* head;
    } steps[] = {
        {"setup", [] {}, "plain hat"},
        // No skin yet: the default skin's hat was shown, red's replaces it.
        {"to red", [&] { EXPECT_TRUE(skeleton.setSkin("red")); }, "red hat"},
        {"to blue", [&] { EXPECT_TRUE(skeleton.setSkin("blue")); }, "blue hat"},
        {"an unknown skin changes nothing", [&] { EXPECT_FALSE(skeleton.setSkin("green")); }, "blue hat"},
        // blue has a cap, so the skeleton finds blue's under that name.
        {"cap keyed", [&] { head.setAttachment(skeleton.getAttachment(0, "cap")); }, "blue cap"},
        // red has no cap: blue's stays.
        {"to red again", [&] { EXPECT_TRUE(skeleton.setSkin("red")); }, "blue cap"},
        {"the default cap", [&] { head.setAttachment(data->defaultSkin->get(0, "cap")); }, "plain cap"},
        // The default cap did not come from red: it stays.
        {"to blue again", [&] { EXPECT_TRUE(skeleton.setSkin("blue")); }, "plain cap"},
        {"setup pose", [&] { skeleton.setSlotsToSetupPose(); }, "blue hat"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(shown(head), step.head) << step.what;
        // Nothing was shown in "back": a skin change puts nothing there.
        EXPECT_EQ(shown(skeleton.getSlots()[1]), "-") << step.what;
    }
}

TEST(Atlas, RotateTakesTrueAndNinetyAndRefusesOtherAngles) {
    const struct {
        const char* value;
        bool ok, rotated;
    } cases[] = {{"true", true, true},  {"90", true, true},    {"false", true, false}, {"0", true, false},
                 {"270", false, false}, {"yes", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        const std::string text =
            std::string("p.png\nsize: 64,64\nr\n  rotate: ") + c.value + "\n  xy: 0, 0\n" + "  size: 8, 16\n";
        std::string error;
        auto atlas = Atlas::parse(text, "r.atlas", "", "", nullptr, error);
        ASSERT_EQ(bool(atlas), c.ok) << c.value << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("r.atlas line 4: \"rotate\""), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(atlas->findRegion("r")->rotate, c.rotated) << c.value;
        // A turned region is packed 16 wide and 8 high.
        EXPECT_FLOAT_EQ(atlas->findRegion("r")->u2, (c.rotated ? 16 : 8) / 64.0f) << c.value;
    }
}

TEST(SkeletonJson, NewKindsRefuseBadInputWithTheFileAndTheFault) {
    const std::string bones = R"("bones": [{"name": "a"}, {"name": "b", "parent": "a"}, {"name": "c", "parent": "a"}])";
    const std::string slot = R"(, "slots": [{"name": "s", "bone": "a"}])";
    const auto mesh = [&](const std::string& keys) {
        return "{" + bones + slot + R"(, "skins": {"default": {"s": {"m": {"type": "mesh")" + keys + "}}}}}";
    };
    const struct {
        std::string json;
        const char* says;
    } cases[] = {
        {"{" + bones + R"(, "animations": {"m": {"bones": {"a": {"rotate":
             [{"time": 0, "curve": [0.25, 1e300, 0.75, 1]}, {"time": 1}]}}}}})",
         "a number of the bezier curve is out of range"},
        {"{" + bones + R"(, "animations": {"m": {"bones": {"a": {"rotate": [{"time": 0, "curve": 1e300}]}}}}})",
         "a number of the bezier curve is out of range"},
        {"{" + bones + R"(, "ik": [{"name": "k", "bones": ["b", "c"], "target": "a"}]})",
         "IK constraint \"k\": the second bone is not a child of the first"},
        {"{" + bones + R"(, "ik": [{"name": "k", "bones": [], "target": "a"}]})", "needs one or two bones"},
        {"{" + bones + R"(, "ik": [{"name": "k", "bones": ["b"]}]})", "IK constraint \"k\" has no target"},
        {"{" + bones + R"(, "ik": [{"name": "k", "bones": ["b"], "target": "b"}]})", "the target is one of"},
        {"{" + bones + R"(, "ik": [{"name": "k", "bones": ["b"], "target": "z"}]})", "bone \"z\" does not exist"},
        {"{" + bones + R"(, "animations": {"m": {"ik": {"q": []}}}})", "IK constraint \"q\" does not exist"},
        {mesh(R"(, "uvs": [0, 0, 1], "vertices": [], "triangles": [])"), "odd count"},
        {mesh(R"(, "uvs": [0, 0, 1, 1], "vertices": [0, 0, 1, 1], "triangles": [0, 1, 2])"),
         "a triangle's point is out of range"},
        {mesh(R"(, "uvs": [0, 0], "vertices": [1, 7, 0, 0, 1], "triangles": [])"), "a vertex's bone is out of range"},
        {mesh(R"(, "uvs": [0, 0], "vertices": [1, 0, 0, 0], "triangles": [])"), "weighted vertices end early"},
        {mesh(R"(, "uvs": [0, 0], "vertices": [0, 1e300], "triangles": [])"), "out of range"},
        {mesh(R"(, "uvs": [0, 0], "vertices": [0, 0], "triangles": [], "hull": 2)"), "\"hull\" is out of range"},
        {"{" + bones + slot + R"(, "skins": {"default": {"s": {"r": {}}}}, "animations": {"m": {"ffd": {"default":
             {"s": {"r": [{"time": 0}]}}}}}})",
         "has no vertices to deform"},
        {"{" + bones + slot + R"(, "skins": {"default": {"s": {"m": {"type": "mesh", "uvs": [0, 0], "vertices":
             [0, 0], "triangles": []}}}}, "animations": {"m": {"ffd": {"default": {"s": {"m": [{"time": 0,
             "offset": 1, "vertices": [1, 2]}]}}}}}})",
         "the keyed vertices leave the attachment's"},
        {"{" + bones + R"(, "animations": {"m": {"ffd": {"red": {}}}}})", "skin \"red\" does not exist"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readJson(c.json, &error)) << c.json;
        EXPECT_EQ(error.rfind("pose.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A chain of count bones, each the child of the one before.
std::string boneChain(int count) {
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < count; ++i)
        json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + R"(", "x": 1})";
    return json + "]}";
}

TEST(SkeletonJson, CountsUpToTheLimitsLoadAndBeyondThemAreRefused) {
    std::string error;
    auto data = readJson(boneChain(SkeletonJson::kMaxBones), &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->findBone("b9999"), 9999);
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.getBones().back().worldX, 9999, kTolerance);
    EXPECT_FALSE(readJson(boneChain(SkeletonJson::kMaxBones + 1), &error));
    EXPECT_EQ(error, "pose.json: more than 10000 bones");

    std::string slots = R"({"bones": [{"name": "r"}], "slots": [)";
    for (int i = 0; i <= SkeletonJson::kMaxSlots; ++i)
        slots += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "r"})";
    EXPECT_FALSE(readJson(slots + "]}", &error));
    EXPECT_EQ(error, "pose.json: more than 10000 slots");
}

TEST(SkeletonJson, WhatIsReadPastIsNamedOnce) {
    std::vector<std::string> warnings;
    std::string error;
    auto data = readJson(R"({"bones": [{"name": "a"}],
      "slots": [{"name": "s", "bone": "a", "blend": "multiply"}, {"name": "t", "bone": "a"}],
      "transform": [{"name": "t1"}], "path": [{"name": "p1"}, {"name": "p2"}],
      "skins": {"default": {"s": {"p": {"type": "path"}}, "t": {"p": {"type": "path"}, "q": {"type": "point"}}}},
      "animations": {"m": {"transform": {}, "bones": {"a": {"wobble": []}}},
                     "n": {"paths": {}, "slots": {"s": {"twoColor": []}}}}})",
                         &error, &warnings);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "path constraints are not supported",
                            "transform constraints are not supported",
                            "blend mode \"multiply\" is not supported",
                            "path attachments are not supported",
                            "point attachments are not supported",
                            "transform constraint keys are not supported",
                            "bone keys \"wobble\" are not supported",
                            "path constraint keys are not supported",
                            "slot keys \"twoColor\" are not supported",
                        }));
    EXPECT_EQ(data->findSlot("t"), 1);
    // A file with nothing to read past has no warnings.
    readJson(R"({"bones": [{"name": "a"}]})", &error, &warnings);
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
