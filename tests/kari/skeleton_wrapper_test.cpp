// The skeleton wrapper over the recording device: batching by page, corner
// order, bounds, the information boxes and unreadable files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Logger.h"
#include "kari/SpineSkeletonAnimation.h"
#include "kari/spine_fixture.h"
#include "platform/MessageBox.h"

namespace {

using testsupport::GraphicsEnv;

// Starts the graphics environment with one written character and gathers message box texts in a
// list instead of showing them. The tests change the skeleton directly, draw it, and read the
// recorded draw calls back.
class SkeletonWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running against a device that did not
        // start.
        ASSERT_TRUE(env.start(&error)) << error;
        spinetest::writeCharacter(env, "chara", spinetest::skeletonJson());
        platform::setMessageBoxHook([this](std::string_view text, std::string_view) {
            boxes.emplace_back(text);
            // The text also goes to stderr, which is where EXPECT_EXIT looks for the message of a
            // program that ended.
            std::fprintf(stderr, "box: %.*s\n", int(text.size()), text.data());
            return platform::MessageBoxButton::Close;
        });
    }
    // The hook holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed; otherwise a later box would call into a dead object.
    void TearDown() override { platform::setMessageBoxHook({}); }

    std::unique_ptr<spine::SkeletonAnimation> make(const std::string& base = "chara", const std::string& picture = "") {
        return std::make_unique<spine::SkeletonAnimation>(env.graphics(), env.layer(), base + ".json", base + ".atlas",
                                                          picture, 1.0f);
    }
    // The list is cleared first, so the result holds the calls of this one draw. It is returned as
    // a copy and stays valid when the next draw clears the list again.
    std::vector<gfx::RecordedDraw> drawOnce(spine::Skeleton& s) {
        env.recordingDevice()->draws.clear();
        s.draw();
        return env.recordingDevice()->draws;
    }

    GraphicsEnv env;
    std::vector<std::string> boxes;
};

std::vector<gfx::ScreenVertex> verticesOf(const gfx::RecordedDraw& d) {
    // The recorded vertices are raw bytes. Copying them into a typed vector avoids reading them
    // through a pointer of another type; the division gives the number of whole vertices.
    std::vector<gfx::ScreenVertex> v(d.vertices.size() / sizeof(gfx::ScreenVertex));
    std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(gfx::ScreenVertex));
    return v;
}

TEST_F(SkeletonWrapper, OneDrawCallPerChangeOfAtlasPage) {
    auto s = make();
    // No update runs in this test, so the world transform has to be computed by hand before
    // drawing. The same holds for the other tests that only place the skeleton.
    s->getSkeleton().updateWorldTransform();
    const auto draws = drawOnce(*s);
    // body | arm | head, belt | hand
    ASSERT_EQ(draws.size(), 4u);
    // A quad is two triangles, and head and belt share one call. They return to the body's page
    // but cannot join its call, because the arm lies between them in drawing order.
    const uint32_t primitives[] = {2, 2, 4, 2};
    for (std::size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].primitives, primitives[i]) << i;
    EXPECT_EQ(draws[0].texture, draws[2].texture);
    EXPECT_EQ(draws[1].texture, draws[3].texture);
    EXPECT_NE(draws[0].texture, draws[1].texture);
}

TEST_F(SkeletonWrapper, CornerOrderFollowsTheFlip) {
    auto s = make();
    s->getSkeleton().x = 100;
    s->getSkeleton().y = 200;
    for (const bool flip : {false, true}) {
        s->getSkeleton().flipX = flip;
        s->getSkeleton().updateWorldTransform();
        // The first call is the body alone: one quad as two triangles, six vertices. Indices 3 and
        // 4 repeat corners of the first triangle, so the checks below skip them.
        const auto v = verticesOf(drawOnce(*s).at(0));
        ASSERT_EQ(v.size(), 6u);
        // The body is 32 x 32 round the root: corners 0 bottom-left, 1 top-left,
        // 2 top-right, 3 bottom-right of the picture, on screen with y down; a
        // flip mirrors the picture, so its left corners lie on the right.
        const float l = flip ? 116.f : 84.f, r = flip ? 84.f : 116.f;
        const float x[4] = {l, l, r, r}, y[4] = {216, 184, 184, 216};
        const float u[4] = {0, 0, 0.5f, 0.5f}, vv[4] = {0.5f, 0, 0, 0.5f};
        // The two orders cancel the mirroring. Unflipped, vertex 0 takes corner 3 at (116, 216);
        // flipped, it takes corner 0, which now also lies at (116, 216). The screen positions and
        // the winding stay the same, and only u is mirrored.
        const int order[2][4] = {{3, 0, 2, 1}, {0, 3, 1, 2}};
        const int slot[4] = {0, 1, 2, 5};  // top-left, top-right, bottom-left, bottom-right of the quad
        for (int i = 0; i < 4; ++i) {
            const int c = order[flip][i];
            const auto& got = v[std::size_t(slot[i])];
            EXPECT_NEAR(got.x, x[c], 1e-3) << flip << i;
            EXPECT_NEAR(got.y, y[c], 1e-3) << flip << i;
            EXPECT_FLOAT_EQ(got.u, u[c]) << flip << i;
            EXPECT_FLOAT_EQ(got.v, vv[c]) << flip << i;
            EXPECT_EQ(got.color, 0xFFFFFFFFu);
        }
    }
}

TEST_F(SkeletonWrapper, BoundsCoverEveryVertexAlsoAtNegativePositions) {
    auto s = make();
    float x, y, w, h;
    // Before the first draw the box is all zeros.
    s->getBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(x + y + w + h, 0);
    // With the whole figure at negative coordinates, a maximum that started from 0 would stretch
    // the box to the origin. The right edge is at -442 and the bottom at -284, which gives 74 by
    // 54.
    s->getSkeleton().x = -500;
    s->getSkeleton().y = -300;
    s->getSkeleton().updateWorldTransform();
    s->draw();
    s->getBoundingBox(&x, &y, &w, &h);
    // Body from -516; the hand ends 10 + 44 + 4 right of the root; the head's
    // top is 30 + 8 above it, the body's bottom 16 below.
    EXPECT_NEAR(x, -516, 1e-3);
    EXPECT_NEAR(w, 16 + 58, 1e-3);
    EXPECT_NEAR(y, -338, 1e-3);
    EXPECT_NEAR(h, 38 + 16, 1e-3);
}

TEST_F(SkeletonWrapper, ADrawThatPlacesNothingHasAnEmptyBoxAtTheOrigin) {
    auto s = make();
    s->getSkeleton().x = -500;
    s->getSkeleton().updateWorldTransform();
    // This draw fills the box, so the next one, which places nothing, has an old result that it
    // must clear.
    s->draw();
    for (auto& slot : s->getSkeleton().getSlots()) slot.attachment = nullptr;
    EXPECT_TRUE(drawOnce(*s).empty());
    float x, y, w, h;
    s->getBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(SkeletonWrapper, SkeletonAndSlotColoursMultiply) {
    auto s = make();
    s->getSkeleton().a = 0.5f;
    s->getSkeleton().r = 0.5f;
    s->getSkeleton().getSlots()[0].g = 0.2f;
    s->getSkeleton().updateWorldTransform();
    // The colour is alpha, red, green, blue. The skeleton's 0.5 becomes 0x80 for alpha and red,
    // the slot's 0.2 becomes 0x33 (51 of 255), and blue stays full.
    EXPECT_EQ(verticesOf(drawOnce(*s).at(0))[0].color, 0x808033FFu);
}

TEST_F(SkeletonWrapper, UnsupportedAndAdditiveSlotsShowTheirBoxOnce) {
    // Both added pieces begin with a comma because they are appended to lists that already have
    // entries.
    spinetest::writeCharacter(env, "odd",
                              spinetest::skeletonJson(R"(, {"name": "cape", "bone": "body", "attachment": "cape"},
                                 {"name": "glow", "bone": "body", "attachment": "head", "blend": "additive"})",
                                                      R"(, "cape": {"cape": {"type": "clipping"}},
                                 "glow": {"head": {"width": 16, "height": 16}})"));
    auto s = make("odd");
    s->getSkeleton().updateWorldTransform();
    for (int frame = 0; frame < 3; ++frame) {
        const auto draws = drawOnce(*s);
        // The additive slot is still drawn: hand and glow share no page, so 5 draws.
        EXPECT_EQ(draws.size(), 5u);
    }
    // Three frames were drawn but there are only two boxes, so neither is repeated for each frame.
    EXPECT_EQ(boxes, (std::vector<std::string>{"test3", "test"}));
}

TEST_F(SkeletonWrapper, AnOverridePictureServesEveryPage) {
    env.writePng("sprite", "chara_2.png", testsupport::solid(64, 64, 0xFF0000FF), 64, 64);
    auto s = make("chara", "chara_2.png");
    s->getSkeleton().updateWorldTransform();
    const auto draws = drawOnce(*s);
    // Each page is still its own image, but all of them show the one picture.
    ASSERT_EQ(draws.size(), 4u);
    // The calls are still split by atlas page, so there are four of them even though one texture
    // would allow a single call.
    for (const auto& d : draws) EXPECT_EQ(d.texture, draws[0].texture);
}

TEST_F(SkeletonWrapper, PageTexturesAreReleasedWithTheSkeleton) {
    const std::size_t before = env.graphics().getTextureCount();
    {
        auto a = make();
        auto b = make();
        // The character has two pages. The second skeleton finds their textures already loaded and
        // adds none, and the count falls back only when both skeletons are gone.
        EXPECT_EQ(env.graphics().getTextureCount(), before + 2);  // shared by name
    }
    EXPECT_EQ(env.graphics().getTextureCount(), before);
}

class Events : public spine::SEL_AnimationStateEventListener {
public:
    void onAnimationStateEvent(spine::SkeletonAnimation*, int track, int type, const skel::Event* event, int) override {
        // Only some notifications carry an event, so the name is added just when the pointer is
        // set; otherwise the entry is only track and type.
        log.push_back(std::to_string(track) + ":" + std::to_string(type) + (event ? event->data->name : ""));
    }
    std::vector<std::string> log;
};

TEST_F(SkeletonWrapper, AnimationsPlayOnceAndTellTheListener) {
    auto s = make();
    Events events;
    // The listener is set before the animation starts, because the start itself is reported.
    s->listener = &events;
    // An unknown name is ignored without a notification.
    s->setAnimation("nothing");
    EXPECT_TRUE(events.log.empty());
    s->setAnimation("wave");
    s->timeScale = 2;
    s->update(0.3f);  // 0.6 s into the wave
    // The wave turns the arm by 90 degrees in a second, so 0.6 s gives 54.
    EXPECT_NEAR(s->getSkeleton().getBones()[2].rotation, 54, 1e-3);
    s->update(0.3f);  // 1.2
    s->update(0.01f);
    EXPECT_EQ(events.log, (std::vector<std::string>{"0:0", "0:3hit", "0:2", "0:1"}));
    // Skeleton time is scaled and keeps counting past the one second of the wave: 0.6 + 0.6 +
    // 0.02.
    EXPECT_FLOAT_EQ(s->getSkeleton().time, 1.22f);
}

TEST_F(SkeletonWrapper, MixesOnlyBetweenKnownAnimations) {
    auto s = make();
    s->setMix("rest", "wave", 0.5f);
    s->setMix("rest", "nothing", 0.5f);
    s->setAnimation("rest");
    s->update(0.1f);
    s->setAnimation("wave");
    // The mix lasts 0.5 s, so 0.25 s is half of it and both poses weigh the same, giving -33.75.
    // The earlier mix to an unknown name had no effect.
    s->update(0.25f);
    // Halfway from -90 to the wave's 22.5 at 0.25 s.
    EXPECT_NEAR(s->getSkeleton().getBones()[2].rotation, (-90 + 22.5f) / 2, 1e-3);
}

// A mesh on the hand's page after the hand: its triangle joins the hand's batch.
TEST_F(SkeletonWrapper, MeshesJoinTheBatchOfTheirPage) {
    // The mesh names the hand's picture as its path, so its own corners from 0 to 1 must be mapped
    // into that part of the page.
    spinetest::writeCharacter(env, "meshy",
                              spinetest::skeletonJson(R"(, {"name": "scarf", "bone": "body", "attachment": "scarf"})",
                                                      R"(, "scarf": {"scarf": {"type": "mesh", "path": "hand",
                                 "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 10, 0, 0, 10]}})"));
    auto s = make("meshy");
    s->getSkeleton().x = 100;
    s->getSkeleton().y = 200;
    s->getSkeleton().updateWorldTransform();
    const auto draws = drawOnce(*s);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[3].primitives, 3u);  // the hand's two and the scarf's one
    const auto v = verticesOf(draws[3]);
    // The quad takes the first six vertices, so the triangle of the mesh starts at index 6.
    ASSERT_EQ(v.size(), 9u);
    // On the body at the skeleton's (100, 200), y down; the hand's picture
    // spans u 0 to 0.125 and v 0.25 to 0.375 of the green page.
    const float expected[3][4] = {{100, 200, 0, 0.25f}, {110, 200, 0.125f, 0.25f}, {100, 190, 0, 0.375f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[6 + i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[6 + i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[6 + i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[6 + i].v, expected[i][3]) << i;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SkeletonWrapper, BoundingBoxesAreNotDrawnButGivenAsPolygons) {
    spinetest::writeCharacter(env, "boxed",
                              spinetest::skeletonJson(R"(, {"name": "hurt", "bone": "arm", "attachment": "hurt"})",
                                                      R"(, "hurt": {"hurt": {"type": "boundingbox",
                                 "vertices": [0, 0, 10, 0, 10, 5]}})"));
    auto s = make("boxed");
    s->getSkeleton().x = 100;
    s->getSkeleton().y = 200;
    s->getSkeleton().updateWorldTransform();
    // The additional slot causes no draw call: the count is the same as for the plain character.
    EXPECT_EQ(drawOnce(*s).size(), 4u);
    const auto polygons = s->getBoundingPolygons();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].slot, "hurt");
    EXPECT_EQ(polygons[0].attachment, "hurt");
    // The arm starts at (10, 20) of the body, y up: on screen (110, 180).
    EXPECT_EQ(polygons[0].points, (std::vector<float>{110, 180, 120, 180, 120, 175}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SkeletonWrapper, WhatTheRuntimeReadsPastIsLoggedOnceAtLoad) {
    const std::filesystem::path log = env.root() / "main.log";
    g_mainLog.open(log.string());
    std::string json = spinetest::skeletonJson();
    // Position 1 is right after the opening brace, so the piece ends with a comma before the
    // existing keys. Two path entries still give one line, and the empty transform list gives one
    // as well.
    json.insert(1, R"("path": [{"name": "p1"}, {"name": "p2"}], "transform": [],)");
    spinetest::writeCharacter(env, "later", json);
    auto s = make("later");
    s->getSkeleton().updateWorldTransform();
    drawOnce(*s);
    // The log is still open while it is read, so its lines must have reached the file as soon as
    // they were written.
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "skeleton later.json: path constraints are not supported\n"
              "skeleton later.json: transform constraints are not supported\n");
}

using SkeletonWrapperDeath = SkeletonWrapper;

TEST_F(SkeletonWrapperDeath, UnreadableOrMalformedFilesEndTheProgramNamingThem) {
    env.writeFile("sprite", "broken.json", {'{', '"'});
    const std::string atlas = spinetest::kAtlas;
    // The atlas is valid here, so the only possible complaint is about the JSON.
    env.writeFile("sprite", "broken.atlas", std::vector<uint8_t>(atlas.begin(), atlas.end()));
    env.writeFile("sprite", "badpage.atlas", {'p', '\n', 's', 'i', 'z', 'e', ':', ' ', '-', '1', ',', '2', '\n'});
    env.writeFile("sprite", "badpage.json", {'{', '}'});
    // Neither file of this name exists and the atlas is the one named, so it is read first.
    // EXPECT_EXIT runs each case in a child process, which lets the test go on after the exit.
    EXPECT_EXIT(make("missing"), testing::ExitedWithCode(1), "_spUtil_readFile not found missing\\.atlas");
    EXPECT_EXIT(make("broken"), testing::ExitedWithCode(1), "broken\\.json: not valid JSON");
    EXPECT_EXIT(make("badpage"), testing::ExitedWithCode(1), "badpage\\.atlas line 2: \"size\" is negative");
}

}  // namespace
