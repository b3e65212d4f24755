// The skeletal character on the fake clock: one update is one frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "kari/OuterSpineChara.h"
#include "kari/SpineChara.h"
#include "kari/spine_fixture.h"
#include "platform/MessageBox.h"

namespace {

using testsupport::GraphicsEnv;

// Every animation turns the arm; durations in seconds (60 updates a second at speed 1).
std::string heroJson() {
    // Each animation turns the arm from 0 to 60 degrees over its own length, so the arm's angle
    // shows how far it has played. "wait" turns by one degree per update and "walk" by two.
    const std::pair<const char*, float> animations[] = {
        {"wait", 1.0f},     {"walk", 0.5f},    {"run", 0.5f},   {"jump", 0.5f},      {"land", 0.3f},
        {"backstep", 0.5f}, {"damage", 0.4f},  {"guard", 0.3f}, {"kizetsu", 0.5f},   {"attack1", 0.5f},
        {"attack2", 0.5f},  {"attack3", 0.5f}, {"cast", 1.0f},  {"jumpattack", 0.5f}};
    std::string anims;
    for (const auto& [name, seconds] : animations) {
        if (!anims.empty()) anims += ",";
        anims += std::string("\"") + name + "\": {\"bones\": {\"arm\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, " +
                 "{\"time\": " + std::to_string(seconds) + ", \"angle\": 60}]}}}";
    }
    std::string json = spinetest::skeletonJson();
    // 15 is the length of the searched text, so the new animations go right after the opening
    // brace. The ones already there stay, which is why a comma follows the inserted text.
    const std::size_t at = json.find("\"animations\": {") + 15;
    return json.substr(0, at) + anims + "," + json.substr(at);
}

// A plain key lists the animations that a skeleton file provides, and a key with an underscore is
// a setting. "slime" has one skeleton per skin, "duo" splits its animations over two, and "lazy"
// lacks _run on purpose. The entry too@short in _mix has two parts instead of three and must not
// keep "hero" from loading.
const char* kSpineIni = R"([hero]
attack1,attack2,attack3,backstep,cast,damage,guard,jump,jumpattack,kizetsu,land,run,wait,walk=hero
_wait=wait
_walk=walk
_run=run
_jump=jump
_land=land
_backstep=backstep
_damage=damage
_guard=guard
_kizetsu=kizetsu
_attackMax=3
_movespeed=1.5
_mix=wait@walk@0.1,walk@run@0.1,too@short
_charaWidth=1
_charaHeight=2
[slime]
_defskel=hero
_defskel1=chara
_wait=wait
_walk=walk
_run=run
_jump=jump
_movespeed=0.1
_flipX=1
[duo]
run,wait,walk=hero
jump,wave=chara
_wait=wait
_walk=walk
_run=run
_jump=wave
[lazy]
wait=hero
_wait=wait
)";

// Stands in for the owner of the character: it answers action lookups from a table filled by the
// fixture and writes effects, voices and sounds to one log, so a test can also check their order.
class FakeKari : public OuterSpineChara {
public:
    const Action* getAction(const std::string& section, int number) override {
        return Action::find(actions, section, number);
    }
    void startEffect(int effect, int x, int y) override {
        log.push_back("effect " + std::to_string(effect) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void playVoice(const std::string& section, const std::string& voice) override {
        log.push_back("voice " + section + " " + voice);
    }
    void playSound(const std::string& name) override { log.push_back("se " + name); }

    ActionList actions;
    std::vector<std::string> log;
};

// Columns: character, number, text, animation, loop, start motion, running
// motion, box kind, kind, window start, offset, length, knock-back, cancel,
// re-hit, after-images, chain, follow-up, -, sound, hit sound, effect, hit
// effect, shot, speed, voice.
const std::vector<std::vector<std::string>> kActions = {
    {"hero", "1", "slash", "attack1", "0", "f4", "f1",    "0",   "1",           "5", "3",          "4", "b6",
     "1",    "0", "0",     "0",       "0", "",   "swing", "hit", "12#S#30#-40", "",  "5#A#10#-20", "2", "ha"},
    {"hero", "2", "slash2", "attack2", "0", "", "", "1", "1", "2", "2", "0", "",
     "0",    "0", "3",      "3",       "0", "", "", "",  "",  "",  "",  "",  ""},
    {"hero", "3", "slash3", "attack3", "0", "j20,p50", "", "3", "0",   "2", "2", "0", "",
     "0",    "0", "0",      "0",       "0", "",        "", "",  "7#E", "",  "",  "",  ""},
    {"hero", "10", "cast", "cast", "0", "", "", "0", "2", "999", "0",   "0", "",
     "0",    "0",  "0",    "0",    "0", "", "", "",  "",  "",    "9#R", "",  ""},
    {"hero", "15", "air", "jumpattack", "0", "", "", "0", "1", "1", "1", "0", "",
     "0",    "0",  "0",   "0",          "0", "", "", "",  "",  "",  "",  "",  ""},
};

// Builds a data folder, two characters, their settings and the action table, then lets a test step
// one character frame by frame. The owner is a member of the fixture and the characters are locals
// or members of a derived fixture, so the owner outlives them.
class Chara : public ::testing::Test {
protected:
    void SetUp() override {
        env.useDataFolder(env.root() / "data");
        // The device reads its frame effect from the data folder.
        std::filesystem::copy_file(std::filesystem::path(MIREVA_SOURCE_DIR) / "content" / "data" / "hlsl.fx",
                                   env.folder("data") / "hlsl.fx");
        std::string error;
        ASSERT_TRUE(env.start(&error)) << error;
        spinetest::writeCharacter(env, "hero", heroJson());
        spinetest::writeCharacter(env, "chara", spinetest::skeletonJson());
        env.writePng("sprite", "hero_2.png", testsupport::solid(64, 64, 0xFF8080FF), 64, 64);
        const std::string ini = kSpineIni;
        env.writeFile("data", "spine.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        // The settings are kept between characters, so they must be dropped after the new
        // spine.ini is written; otherwise a test could run with those read before.
        SpineChara::forgetSettings();
        Action::addRows(kari.actions, kActions);
        platform::setMessageBoxHook([](std::string_view text, std::string_view) {
            std::fprintf(stderr, "box: %.*s\n", int(text.size()), text.data());
            return platform::MessageBoxButton::Close;
        });
    }
    void TearDown() override {
        // The settings came from this test's own folder and must not reach the next test.
        SpineChara::forgetSettings();
        platform::setMessageBoxHook({});
    }

    std::unique_ptr<SpineChara> make(const std::string& name = "hero", int skin = 0) {
        auto c = std::make_unique<SpineChara>(env.graphics(), env.layer(), &kari, name, skin);
        // Without this no animation plays yet, and update, draw and setPosition do nothing. It
        // starts "wait", which many tests take as their first animation.
        c->resetAction();
        return c;
    }
    // Frames until the end event of what plays now (at most a limit), with an
    // owner that keeps the character busy so that it does not fall back to waiting.
    static int runToEnd(SpineChara& c, int limit = 200) {
        // Counts from 1, so the result is the number of updates made. -1 means that no end came
        // within the limit, and callers that need an end check for a positive result.
        for (int f = 1; f <= limit; ++f) {
            c.idle = false;
            c.update(0, 0);
            if (c.lastEventType == SpineChara::EventEnd) return f;
        }
        return -1;
    }
    // Bone 2 is the arm, the one bone that the animations of heroJson move.
    float armRotation(SpineChara& c) { return c.getCurrent()->getSkeleton().getBones()[2].rotation; }

    GraphicsEnv env;
    FakeKari kari;
};

TEST_F(Chara, ReadsItsSectionOfSpineIni) {
    auto hero = make();
    EXPECT_EQ(hero->sectionName, "hero");
    // The setting is multiplied by 4: 1.5 gives 6.
    EXPECT_EQ(hero->moveSpeed, 6);
    EXPECT_EQ(hero->depthSpeed, 6);
    EXPECT_EQ(hero->attackMax, 3);
    EXPECT_EQ(hero->widthTiles, 1);
    EXPECT_EQ(hero->heightTiles, 2);
    EXPECT_EQ(hero->getSkeletons().size(), 1u);
    EXPECT_EQ(hero->currentAnimation, "wait");
    auto slime = make("slime");
    // The result is raised to 1, so a very slow character still moves.
    EXPECT_EQ(slime->moveSpeed, 1);  // 0.1 x 4 truncates to 0
    // _flipX marks a picture that is drawn the other way round, so the flip flag being set means
    // facing right for this character.
    EXPECT_TRUE(slime->defaultFlip);
    EXPECT_TRUE(slime->facing);
    EXPECT_FALSE(slime->isFacingLeft());
}

TEST_F(Chara, ATrailingDigitReadsTheSameSectionWithOtherPagePictures) {
    // Collects the names of the images the layer holds now, which shows which page pictures were
    // really loaded.
    const auto pictures = [&] {
        std::set<std::string> names;
        for (const auto& [n, plane] : env.layer().getImageTable()) names.insert(plane->name);
        return names;
    };
    {
        // This character lives in its own scope so that its images are gone before the second is
        // made; the comparison for equality below would otherwise also find red.png.
        auto plain = make("hero");
        EXPECT_EQ(pictures().count("hero_2.png"), 0u);
        EXPECT_EQ(pictures().count("red.png"), 1u);
    }
    auto second = make("hero2");
    EXPECT_EQ(second->sectionName, "hero");
    EXPECT_EQ(second->charaName, "hero2");
    // Both atlas pages use the one picture, so the set holds a single name.
    EXPECT_EQ(pictures(), (std::set<std::string>{"hero_2.png"}));
}

TEST_F(Chara, ADefaultSkeletonPlaysEveryNameAndTheSkinPicksIt) {
    // Made without make(), because resetAction would play "wait" at once and this test picks its
    // animations itself. Skin 1 loads the skeleton named by _defskel1 instead of the one in
    // _defskel.
    auto slime = std::make_unique<SpineChara>(env.graphics(), env.layer(), &kari, "slime", 1);
    ASSERT_EQ(slime->getSkeletons().size(), 1u);
    EXPECT_TRUE(slime->setAnimation("wave", false, false));  // only the skin-1 skeleton has it
    // The section does name "walk", but the skeleton of this skin lacks it. That is fatal, unlike
    // a refusal, which only returns false.
    EXPECT_EXIT(slime->setAnimation("walk", true, false), testing::ExitedWithCode(1), "setAnimation error:slime walk");
}

TEST_F(Chara, FatalMistakesNameTheCharacterAndTheName) {
    auto hero = make();
    EXPECT_EXIT(make("nobody"), testing::ExitedWithCode(1), "no section \\[nobody\\] for the character nobody");
    EXPECT_EXIT(make("lazy"), testing::ExitedWithCode(1), "\\[lazy\\] lacks _run for the character lazy");
    EXPECT_EXIT(hero->setAnimation("dance", true, false), testing::ExitedWithCode(1),
                "SpineChara::setAnimation error:hero dance");
    EXPECT_EXIT(hero->mixAnimation("wait", "dance", 0.2f), testing::ExitedWithCode(1),
                "SpineChara::mixAnimation error from:wait to:dance");
    env.writeFile("data", "spine.ini", {});
    // Without this the settings already read would hide that the file is gone.
    SpineChara::forgetSettings();
    std::filesystem::remove(env.folder("data") / "spine.ini");
    EXPECT_EXIT(make(), testing::ExitedWithCode(1), "spine.ini error");
}

TEST_F(Chara, TheSameAnimationOrABusyStateIsRefused) {
    auto hero = make();
    // make() has already started "wait", so asking for it again is refused and the animation runs
    // on.
    EXPECT_FALSE(hero->setAnimation("wait", true, false));
    hero->state = SpineChara::Guard;
    EXPECT_FALSE(hero->setAnimation("walk", true, false));
    hero->state = SpineChara::Free;
    // The last argument locks the animation, so the next request is refused although the state is
    // Free.
    EXPECT_TRUE(hero->setAnimation("walk", true, true));
    EXPECT_FALSE(hero->setAnimation("run", true, false));  // locked
}

TEST_F(Chara, ALoopRestartsOnTheUpdateAfterItsEndWithoutAdvancing) {
    auto hero = make();
    ASSERT_TRUE(hero->setAnimation("walk", true, false));
    const int frames = runToEnd(*hero);
    // Half a second at 60 updates is 30 frames; the range allows for rounding and for the frame on
    // which the end is reported.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
    EXPECT_FALSE(hero->playing);
    const float time = hero->getCurrent()->getSkeleton().time;
    // The update after the end only starts the loop again. The skeleton's time is the same before
    // and after it, and the last event changes from end to start.
    EXPECT_EQ(hero->update(0, 0), 0);
    EXPECT_EQ(hero->getCurrent()->getSkeleton().time, time);
    EXPECT_EQ(hero->lastEventType, SpineChara::EventStart);
    EXPECT_EQ(hero->currentAnimation, "walk");
    // The next pass plays as long as the first.
    EXPECT_NEAR(runToEnd(*hero), frames, 1);
}

TEST_F(Chara, AFaintPlaysOnceAndHoldsItsLastPose) {
    auto hero = make();
    hero->faint();
    EXPECT_EQ(hero->state, SpineChara::Fainted);
    EXPECT_TRUE(hero->locked);
    ASSERT_GT(runToEnd(*hero), 0);
    EXPECT_FALSE(hero->locked);
    // The name is cleared at the end although the pose stays, so no animation counts as the
    // current one.
    EXPECT_EQ(hero->currentAnimation, "");
    // Forty updates are more than the 30 the animation lasts. The arm is still at its last angle
    // of 60, so it neither looped nor went back to waiting.
    for (int i = 0; i < 40; ++i) hero->update(0, 0);
    EXPECT_NEAR(armRotation(*hero), 60, 1e-3);
    EXPECT_EQ(hero->bodyBox.x, SpineChara::kAbsent);
}

TEST_F(Chara, AMixFadesFromWaitToWalk) {
    auto hero = make();
    for (int i = 0; i < 30; ++i) hero->update(0, 0);  // wait at 31/60 s
    hero->playWalk();                                 // 0.1 s mix; the first 1/60 s passes at once
    // Wait at 32/60 s is at 32 degrees, walk at 1/60 s at 2; the mix weight is 1/6.
    EXPECT_NEAR(armRotation(*hero), 32 + (2 - 32) / 6.0f, 0.05f);
}

TEST_F(Chara, PendingAnimationsPlayOnTheNextUpdateInAnyLiveState) {
    auto hero = make();
    hero->state = SpineChara::Guard;
    // setAnimation would refuse this request in the Guard state. The pending name passes that
    // check, is cleared once used, and leaves the state as it was.
    hero->pendingAnimation = "land";
    hero->update(0, 0);
    EXPECT_EQ(hero->currentAnimation, "land");
    EXPECT_EQ(hero->state, SpineChara::Guard);
    EXPECT_TRUE(hero->pendingAnimation.empty());
}

TEST_F(Chara, SwitchingSkeletonsKeepsPositionFlipAndScale) {
    auto duo = make("duo");
    ASSERT_EQ(duo->getSkeletons().size(), 2u);
    duo->setFacing(true);
    // The third number is the scroll position, so the skeleton stands at 300 - 100 = 200 on the
    // screen.
    duo->place(300, 50, 100, 0);
    spine::SkeletonAnimation* first = duo->getCurrent();
    // Only the second skeleton has "wave", so it becomes the current one and has to take over
    // position, flip and scale from the first.
    ASSERT_TRUE(duo->setAnimation("wave", false, false));
    ASSERT_NE(duo->getCurrent(), first);
    EXPECT_EQ(duo->getCurrent()->getSkeleton().x, 200);
    EXPECT_EQ(duo->getCurrent()->getSkeleton().y, 50);
    EXPECT_TRUE(duo->getCurrent()->getSkeleton().flipX);
    EXPECT_EQ(duo->getCurrent()->getRootBone()->scaleX, 1.0f);
}

TEST_F(Chara, ADeadCharacterFadesByAHundredthAnUpdate) {
    auto hero = make();
    hero->state = SpineChara::Dead;
    // A hundred updates bring the fade to 0 and the other twenty check that it stops there. The
    // alpha may lag by one step of 0.01, which the tolerance allows.
    for (int i = 0; i < 120; ++i) hero->update(0, 0);
    EXPECT_EQ(hero->fade, 0.0f);
    EXPECT_NEAR(hero->getCurrent()->getSkeleton().a, 0.0f, 0.011f);
    EXPECT_EQ(hero->bodyBox.x, SpineChara::kAbsent);
}

TEST_F(Chara, AnUpdateBeforeTheFirstAnimationDoesNothing) {
    // Made without make(), so no skeleton is current. The calls below must cope with that and
    // leave box and position untouched.
    SpineChara c(env.graphics(), env.layer(), &kari, "hero", 0);
    EXPECT_EQ(c.update(5, 6), 0);
    c.draw(5, 6);
    EXPECT_EQ(c.bodyBox.x, SpineChara::kAbsent);
    c.setPosition(10, 20);
    EXPECT_EQ(c.x, 0);
}

TEST_F(Chara, ColourRoundTripsThroughTheSkeleton) {
    auto hero = make();
    hero->setColor(0x80FF4000);
    EXPECT_EQ(hero->getColor(), 0x80FF4000u);
}

TEST_F(Chara, SaveRecordIs29BytesAndLeavesTheLeftLimit) {
    auto hero = make();
    hero->place(123, -4, 0, 0);
    hero->groundY = 450;
    hero->rightLimit = 1400;
    hero->topLimit = 390;
    hero->bottomLimit = 540;
    hero->setFacing(true);
    hero->jumpTimer = 7;
    BinaryWriter writer;
    hero->saveData(writer);
    // Seven numbers of 4 bytes (x, height, ground, three limits, jump timer) and one byte for the
    // facing make 29.
    ASSERT_EQ(writer.getBytes().size(), std::size_t(SpineChara::kSaveRecordSize));
    auto other = make();
    // The left limit is not in the record. 77 differs from a fresh character's value, so the last
    // check shows that loading leaves it alone.
    other->leftLimit = 77;
    BinaryReader reader(writer.getBytes().data(), int(writer.getBytes().size()));
    other->loadData(reader);
    EXPECT_EQ(other->x, 123);
    EXPECT_EQ(other->height, -4);
    EXPECT_EQ(other->groundY, 450);
    EXPECT_EQ(other->rightLimit, 1400);
    EXPECT_EQ(other->topLimit, 390);
    EXPECT_EQ(other->bottomLimit, 540);
    EXPECT_TRUE(other->facing);
    // Loading also has to turn the skeleton, since setting only the flag would leave the picture
    // facing the old way until something else turned it.
    EXPECT_TRUE(other->getCurrent()->getSkeleton().flipX);
    EXPECT_EQ(other->jumpTimer, 7);
    EXPECT_EQ(other->leftLimit, 77);
}

// ----- movement

TEST_F(Chara, DashingDoublesTheStepAndRunsFromTheFourteenthFrame) {
    auto hero = make();
    hero->place(100, 0, 0, 0);
    for (int f = 1; f <= 14; ++f) {
        const int moved = hero->walkRight(4, true, true, false);
        EXPECT_EQ(moved, f < 14 ? 4 : 8) << f;
        EXPECT_EQ(hero->currentAnimation, f < 14 ? "walk" : "run") << f;
    }
    // Thirteen single steps and one double step: 100 + 52 + 8 = 160.
    EXPECT_EQ(hero->x, 100 + 13 * 4 + 8);
    EXPECT_FALSE(hero->isFacingLeft());
    // Turning round starts counting again.
    EXPECT_EQ(hero->walkLeft(4, true, true, false), 4);
    EXPECT_EQ(hero->rightRun, 0);
    EXPECT_EQ(hero->leftRun, 1);
    EXPECT_TRUE(hero->isFacingLeft());
    EXPECT_TRUE(hero->getCurrent()->getSkeleton().flipX);
}

TEST_F(Chara, LimitsAndHeldMarksStopAWalk) {
    auto hero = make();
    hero->place(2, 0, 0, 0);
    // From 2 a step of 4 would reach -2. The position is cut to the limit and -1 reports it.
    EXPECT_EQ(hero->walkLeft(4, true, false, false), -1);
    EXPECT_EQ(hero->x, 0);
    EXPECT_EQ(hero->currentAnimation, "wait");

    hero->rightLimit = 100;
    hero->place(98, 0, 0, 0);
    // With idle set the walk plays even though the limit stops the character, and the flag
    // survives the call. The case above ends in "wait" instead.
    hero->idle = true;
    EXPECT_EQ(hero->walkRight(4, true, false, false), -1);
    EXPECT_EQ(hero->x, 100);
    EXPECT_EQ(hero->currentAnimation, "walk");
    EXPECT_TRUE(hero->idle);

    hero->place(50, 0, 0, 0);
    hero->blockedLeft = 1;
    // The character was left walking, so it is put back to "wait" first; the "walk" seen below
    // then comes from this call.
    hero->resetAction();
    // A held mark returns 0, not -1, and the position stays. The character still turns and plays
    // the walk.
    EXPECT_EQ(hero->walkLeft(4, true, false, false), 0);
    EXPECT_EQ(hero->x, 50);
    EXPECT_EQ(hero->currentAnimation, "walk");
    EXPECT_TRUE(hero->isFacingLeft());
}

TEST_F(Chara, StepsFollowAndKeepTheFacing) {
    auto hero = make();
    hero->place(100, 0, 0, 0);
    hero->setFacing(true);
    // Forward follows the facing, here to the left: 100 - 5 = 95. The step back adds 3 and does
    // not turn the character round.
    hero->stepForward(5);
    EXPECT_EQ(hero->x, 95);
    hero->stepBack(3);
    EXPECT_EQ(hero->x, 98);
    EXPECT_TRUE(hero->isFacingLeft());
    EXPECT_EQ(hero->currentAnimation, "wait");
}

TEST_F(Chara, JumpArcsRiseToTheirPeakAndFallBack) {
    auto hero = make();
    // The timer counts down from 50. The arc is even on both sides of the middle, with 35 at both
    // 47 and 3, and it is negative in the result because y points down.
    const struct {
        int timer, arc;
    } high[] = {{50, 0},   {49, 12},  {48, 24}, {47, 35}, {27, 155}, {26, 156},
                {25, 156}, {24, 156}, {3, 35},  {1, 12},  {0, 0}};
    for (const auto& c : high) {
        hero->jumpTimer = c.timer;
        int out = 0;
        hero->getArcHeight(out, 1.0f);
        EXPECT_EQ(out, -c.arc) << c.timer;
    }
    hero->jumpTimer = 0;
    // The arc is taken from the height: at half scale the peak of 156 becomes 78, so the result is
    // 22. The height of 100 also stays for the backstep cases below.
    hero->height = 100;
    int half = 0;
    hero->jumpTimer = 25;
    hero->getArcHeight(half, 0.5f);
    EXPECT_EQ(half, 100 - 78);
    // The jump timer is still 25 here, yet the results follow the low backstep arc, so a running
    // backstep takes precedence over a jump.
    const struct {
        int timer, arc;
    } back[] = {{50, 10}, {35, 10}, {34, 10}, {27, 9}, {24, 7}, {23, 4}, {22, 4}, {21, 0}, {19, 0}};
    for (const auto& c : back) {
        hero->backstepTimer = c.timer;
        int out = 0;
        hero->getArcHeight(out, 1.0f);
        EXPECT_EQ(out, 100 - c.arc) << c.timer;
    }
}

TEST_F(Chara, JumpsNeedGroundAndAFreeTimer) {
    auto hero = make();
    // A normal jump needs ground under the feet and does nothing in the air. The high jump starts
    // without ground.
    hero->groundKind = 0;
    hero->jump();
    EXPECT_EQ(hero->jumpTimer, 0);
    hero->highJump();
    EXPECT_EQ(hero->jumpTimer, SpineChara::kHighJump);
    EXPECT_EQ(hero->currentAnimation, "jump");
    // The timer is cleared because a jump in progress would block the next one.
    hero->jumpTimer = 0;
    hero->groundKind = 1;
    hero->jump();
    EXPECT_EQ(hero->jumpTimer, SpineChara::kSmallJump);
}

TEST_F(Chara, ABackstepMovesFiftyFramesLandsAndWaits) {
    auto hero = make();
    hero->place(100, 0, 0, 0);
    // Guarding first shows that a backstep may interrupt a guard.
    hero->guard(true);
    ASSERT_EQ(hero->state, SpineChara::Guard);
    hero->backstep();
    ASSERT_EQ(hero->state, SpineChara::Backstep);
    std::vector<std::string> seen;
    int frames = 0;
    // The limit of 60 keeps the loop from running on if the timer never reaches 0.
    while (hero->backstepTimer > 0 && frames < 60) {
        hero->continueBackstep();
        ++frames;
        if (seen.empty() || seen.back() != hero->currentAnimation) seen.push_back(hero->currentAnimation);
        if (hero->backstepTimer > 20) {
            // The boxes are renewed by drawing, so each frame has to be drawn before the hurt box
            // is read. It is absent while the timer is above 20.
            hero->draw(0, 0);
            EXPECT_EQ(hero->hurtBox.x, SpineChara::kAbsent) << frames;
        }
    }
    EXPECT_EQ(frames, 50);
    // Double speed while the timer is 35 or more before the step: 16 frames.
    EXPECT_EQ(hero->x, 100 + 16 * 12 + 34 * 6);
    EXPECT_EQ(seen, (std::vector<std::string>{"backstep", "land", "wait"}));
    EXPECT_EQ(hero->state, SpineChara::Free);
    EXPECT_EQ(hero->jumpTimer, 0);
    hero->draw(0, 0);
    EXPECT_NE(hero->hurtBox.x, SpineChara::kAbsent);
}

TEST_F(Chara, GuardHoldsUntilReleased) {
    auto hero = make();
    hero->guard(true);
    EXPECT_EQ(hero->state, SpineChara::Guard);
    EXPECT_EQ(hero->currentAnimation, "guard");
    hero->guard(false);
    EXPECT_EQ(hero->state, SpineChara::Free);
    EXPECT_EQ(hero->currentAnimation, "wait");
    hero->faint();
    // A fainted character cannot start to guard; its state stays.
    hero->guard(true);
    EXPECT_EQ(hero->state, SpineChara::Fainted);
}

// Adds a small tile map and a character standing on it to the Chara fixture. Tiles are 32 pixels
// and heights grow downwards, so the floor on row 4 has its top at 128.
class MapCheck : public Chara {
protected:
    // 8 x 6 tiles: a floor on row 4, a wall at column 6 on rows 2-3, a one-way
    // ledge at columns 1-2 of row 2 and a ceiling block above column 3.
    void SetUp() override {
        // The base set-up must come first, since the character needs its device, files and
        // settings.
        Chara::SetUp();
        const char* rows[] = {"........", "...#....", ".==...#.", "......#.", "####.###", "........"};
        for (const char* r : rows)
            for (int c = 0; c < 8; ++c) grid.push_back(r[c] == '#' ? 1 : r[c] == '=' ? 2 : 0);
        hero = make();
        // The character holds a plain pointer into the vector, so the grid must not grow after
        // this. It is declared before the character and so is destroyed after it.
        hero->grid = grid.data();
        hero->gridWidth = 8;
        hero->gridHeight = 6;
    }
    std::vector<uint8_t> grid;
    std::unique_ptr<SpineChara> hero;
};

TEST_F(MapCheck, FeetInsideAWallRiseToItsTop) {
    hero->x = 40;
    // 136 is 8 pixels below the top of the floor. The feet are lifted to 128, the edge of the
    // tile.
    hero->height = 4 * 32 + 8;
    hero->checkMap(false);
    EXPECT_EQ(hero->height, 128);
    EXPECT_EQ(hero->groundKind, 1);
}

TEST_F(MapCheck, FallingFeetLandOnTheRowBelow) {
    hero->x = 40;
    // The feet are within row 3 and the row below is floor, so they are set down on it at once.
    hero->height = 100;
    hero->checkMap(false);
    EXPECT_EQ(hero->height, 128);
    EXPECT_EQ(hero->groundKind, 1);
    hero->jumpTimer = 10;  // rising: no landing
    hero->height = 100;
    hero->checkMap(false);
    EXPECT_EQ(hero->height, 100);
}

TEST_F(MapCheck, WallsCeilingsAndEdges) {
    const struct {
        int x, height;
        int left, right, ceiling, ground;
    } cases[] = {
        {5 * 32, 128, 0, 0, 0, 1},      // on a tile edge the own column is checked: free
        {5 * 32 + 4, 128, 0, 1, 0, 1},  // between columns 5 and 6
        {7 * 32, 128, 1, 0, 0, 1},      // right of the wall
        {3 * 32, 96, 0, 1, 1, 0},       // in the air under the block, which is also at head height
        {1 * 32, 64, 0, 0, 0, 2},       // on the one-way ledge
        {4 * 32, 128, 0, 0, 0, 0},      // over the gap in the floor
    };
    for (const auto& c : cases) {
        hero->x = c.x;
        hero->height = c.height;
        // The ground is preset to 1, so a 0 in the table must come from the check itself and not
        // from the case before.
        hero->groundKind = 1;
        hero->checkMap(false);
        EXPECT_EQ(hero->blockedLeft, c.left) << c.x << "," << c.height;
        EXPECT_EQ(hero->blockedRight, c.right) << c.x << "," << c.height;
        EXPECT_EQ(hero->ceiling, c.ceiling) << c.x << "," << c.height;
        EXPECT_EQ(hero->groundKind, c.ground) << c.x << "," << c.height;
    }
}

TEST_F(MapCheck, WalkingOffAnEdgeWaitsAndForcedGroundStands) {
    // Column 4 is the gap in the floor, so the character is walking but has nothing under it.
    hero->x = 4 * 32;
    hero->height = 128;
    hero->groundKind = 1;
    hero->place(hero->x, hero->height, 0, 0);
    hero->playWalk();
    hero->checkMap(false);
    EXPECT_EQ(hero->groundKind, 0);
    EXPECT_EQ(hero->currentAnimation, "wait");
    // Forcing the ground sets it without looking at the tiles, even over the gap.
    hero->checkMap(true);
    EXPECT_EQ(hero->groundKind, 1);
}

TEST_F(MapCheck, DroppingThroughMovesBelowTheFloorTop) {
    hero->place(40, 64, 0, 0);
    // The new height is the next multiple of the given number below the feet: 64 becomes 80, then
    // 96. From 70 with 4 it becomes 72, not 74. While the jump timer runs nothing happens.
    hero->dropThrough(16);
    EXPECT_EQ(hero->height, 80);
    EXPECT_EQ(hero->currentAnimation, "jump");
    hero->dropThrough(16);
    EXPECT_EQ(hero->height, 96);
    hero->place(40, 70, 0, 0);
    hero->dropThrough(4);
    EXPECT_EQ(hero->height, 72);
    hero->jumpTimer = 5;
    hero->dropThrough(4);
    EXPECT_EQ(hero->height, 72);
}

// ----- actions

TEST_F(Chara, AnActionRunsItsFramesTriggersAndAttackBox) {
    auto hero = make();
    hero->place(200, 0, 50, 0);
    hero->groundY = 400;
    // Updating and drawing once before the attack places the skeleton and fills the boxes that the
    // action works with.
    hero->update(50, 0);
    hero->draw(50, 0);
    hero->startAttack(0);
    EXPECT_EQ(hero->state, SpineChara::Acting);
    EXPECT_EQ(hero->currentAnimation, "attack1");
    EXPECT_EQ(hero->x, 204);  // start motion f4
    // The voice comes first, then the sound, then the effect, all at the start of the action. The
    // effect's 30 and -40 are added to x 204 and the ground at 400.
    EXPECT_EQ(kari.log, (std::vector<std::string>{"voice hero ha", "se swing", "effect 12 234,360"}));
    std::vector<int> attackFrames;
    int frame = 0;
    while (hero->state == SpineChara::Acting && frame < 40) {
        // Clearing idle on each frame plays the part of an owner that keeps the character busy.
        hero->idle = false;
        EXPECT_EQ(hero->update(50, 0), 0);
        hero->draw(50, 0);
        if (hero->attackBox.x != SpineChara::kAbsent) {
            attackFrames.push_back(hero->actionFrame);
            // The front half of the body, 5 pixels further forward.
            EXPECT_EQ(hero->attackBox.x, hero->bodyBox.x + 5 + hero->bodyBox.w / 2);
            EXPECT_EQ(hero->attackBox.w, hero->bodyBox.w / 2);
        }
        EXPECT_EQ(hero->hurtBox.x == SpineChara::kAbsent, false);  // kind 1 keeps the hurt box
        ++frame;
    }
    // Frames 0-4 before the window, 5-7 attacking, 8-11 the input window, then the end.
    EXPECT_EQ(frame, 13);
    EXPECT_EQ(attackFrames, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(hero->x, 204 + 8);  // running motion f1 on frames 0-7
    ASSERT_EQ(hero->shotRequests.size(), 1u);
    EXPECT_EQ(hero->shotRequests[0].kind, 5);
    // By the time the shot is made the running motion has moved the character 5 pixels. The scroll
    // of 50 is taken off and the row's own offset of 10 added, which gives 169.
    EXPECT_EQ(hero->shotRequests[0].x, 204 + 5 - 50 + 10);
    EXPECT_EQ(hero->shotRequests[0].y, 400 - 20);
    EXPECT_EQ(hero->action, nullptr);
    EXPECT_EQ(hero->trailLength, 3);
}

TEST_F(Chara, ComboChainsAndTheChainedNumberIsReturned) {
    auto hero = make();
    hero->startAttack(0);
    hero->nextCombo();
    EXPECT_EQ(hero->combo, 2);
    EXPECT_EQ(hero->currentAnimation, "attack2");
    // The after-image column of the second attack is 3, which both turns the trail on and sets its
    // length.
    EXPECT_TRUE(hero->trailOn);
    EXPECT_EQ(hero->trailLength, 3);
    int result = 0, frames = 0;
    while (result == 0 && frames++ < 40) result = hero->update(0, 0);
    EXPECT_EQ(result, 3);  // attack2 chains to 3; the caller starts it
    // The state stays Acting while the chained number is handed back, so the character does not
    // return to waiting between the attacks.
    EXPECT_EQ(hero->state, SpineChara::Acting);
    hero->nextCombo();
    EXPECT_EQ(hero->combo, 3);
    EXPECT_EQ(hero->height, 0);  // j20 then p50: never below the ground
    hero->nextCombo();           // the last of the combo
    // _attackMax is 3, so a further request changes nothing.
    EXPECT_EQ(hero->combo, 3);
}

TEST_F(Chara, AnActionUntilItsAnimationEndsWaitsForTheEndEvent) {
    auto hero = make();
    // The row for this cast starts its window at 999, far past the 60 frames of the animation, so
    // only the end event can finish the action.
    hero->castSkill(4, 77);
    EXPECT_EQ(hero->skillKind, 4);
    EXPECT_EQ(hero->skillId, 77);
    EXPECT_EQ(hero->actionTarget, 77);
    int frames = 0;
    while (hero->action && frames < 200) {
        hero->update(0, 0);
        ++frames;
    }
    EXPECT_GE(frames, 60);  // the cast lasts a second
    EXPECT_LE(frames, 63);
    // 'R' every tenth frame while it runs: 0, 10, ... 50 (and 60 when the end event is late).
    EXPECT_GE(hero->shotRequests.size(), 6u);
    EXPECT_EQ(hero->shotRequests[0].target, 77);
    EXPECT_EQ(hero->state, SpineChara::Free);
    EXPECT_EQ(hero->skillKind, 0);
}

TEST_F(Chara, AFieldAttackIsLockedAndPlaysToItsEnd) {
    auto hero = make();
    hero->startAttack(3);
    EXPECT_TRUE(hero->locked);
    EXPECT_EQ(hero->actionFrame, 0);
    // Ten updates pass without moving the action frame, and the lock refuses other animations
    // until this one ends.
    for (int i = 0; i < 10; ++i) hero->update(0, 0);
    EXPECT_EQ(hero->actionFrame, 0);  // no action frames while locked
    EXPECT_FALSE(hero->setAnimation("walk", true, false));
}

TEST_F(Chara, DamageStunsForTheLongestKnockBackThenWaits) {
    auto hero = make();
    // The backstep is still running when the hit comes, so the checks below also show that damage
    // cancels it.
    hero->backstep();
    // The stun lasts as long as the largest of the three numbers, 9, whatever its letter. Eight
    // updates keep the state and the ninth frees the character.
    hero->damage({{'b', 6}, {'j', 9}, {'p', 3}});
    EXPECT_EQ(hero->state, SpineChara::Damage);
    EXPECT_EQ(hero->damageDuration, 9);
    EXPECT_EQ(hero->backstepTimer, 0);
    EXPECT_EQ(hero->jumpTimer, 0);
    EXPECT_EQ(hero->currentAnimation, "damage");
    for (int i = 0; i < 8; ++i) hero->update(0, 0);
    EXPECT_EQ(hero->state, SpineChara::Damage);
    hero->update(0, 0);
    EXPECT_EQ(hero->state, SpineChara::Free);
    EXPECT_EQ(hero->currentAnimation, "wait");
    hero->faint();
    // A hit does not bring a fainted character out of its state.
    hero->damage({});
    EXPECT_EQ(hero->state, SpineChara::Fainted);
}

TEST_F(Chara, AJumpAttackMarksItself) {
    auto hero = make();
    hero->highJump();
    hero->jumpAttack();
    // The attack adds 2 to the running jump timer and leaves the combo at 0.
    EXPECT_EQ(hero->jumpTimer, SpineChara::kHighJump + 2);
    EXPECT_TRUE(hero->jumpAttacked);
    EXPECT_EQ(hero->currentAnimation, "jumpattack");
    EXPECT_EQ(hero->combo, 0);
    hero->resetAction();
    EXPECT_EQ(hero->state, SpineChara::Free);
    EXPECT_EQ(hero->jumpTimer, 0);
    EXPECT_EQ(hero->action, nullptr);
}

TEST_F(Chara, MotionsMoveWithinTheLimits) {
    auto hero = make();
    hero->place(100, -10, 0, 0);
    hero->groundY = 450;
    hero->topLimit = 400;
    hero->bottomLimit = 500;
    hero->rightLimit = 110;
    // 130 is cut to the right limit of 110, and 450 - 80 = 370 to the top limit of 400. j lifts
    // the character from -10 to -15, and the unknown letter x has no effect.
    hero->applyMotion({{'r', 30}, {'u', 80}, {'j', 5}, {'x', 99}});
    EXPECT_EQ(hero->x, 110);
    EXPECT_FALSE(hero->isFacingLeft());
    EXPECT_EQ(hero->groundY, 400);
    EXPECT_EQ(hero->height, -15);
    // The order matters: l moves to 90 and turns the character left, so b then goes right to 95. d
    // is cut at 500, and p would reach 15 below the ground but stops at 0.
    hero->applyMotion({{'l', 20}, {'d', 120}, {'p', 30}, {'b', 5}});
    EXPECT_EQ(hero->x, 95);
    EXPECT_TRUE(hero->isFacingLeft());
    EXPECT_EQ(hero->groundY, 500);
    EXPECT_EQ(hero->height, 0);
    hero->blockedLeft = 1;
    // The character faces left, so forward runs into the held left mark and x stays.
    hero->applyMotion({{'f', 10}});
    EXPECT_EQ(hero->x, 95);
}

}  // namespace
