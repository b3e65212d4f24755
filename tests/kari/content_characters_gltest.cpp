// The demo's characters from content/: every skeleton loads, plays every
// animation its settings and actions name, and draws a figure of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/FileManager.h"
#include "core/TextProperty.h"
#include "kari/Enemy.h"
#include "kari/OuterSpineChara.h"
#include "kari/SpineChara.h"
#include "platform/gfx/Image.h"
#include "support/media/graphics_env.h"

namespace {

using testsupport::GraphicsEnv;

// Stands in for the party state that owns characters: it answers action lookups from the loaded
// table and swallows effects, voices and sounds, so an action can run to its end with neither a
// battle nor sound output behind it.
class ContentKari : public OuterSpineChara {
public:
    // The table is filled in the constructor because a character may ask for an action as soon as
    // it holds a pointer to this object.
    ContentKari() { Action::createActionList(actions); }
    const Action* getAction(const std::string& section, int number) override {
        return Action::find(actions, section, number);
    }
    void startEffect(int, int, int) override {}
    void playVoice(const std::string&, const std::string&) override {}
    void playSound(const std::string&) override {}
    // Owns the actions. The test hands raw pointers from here to setAction, so this list has to
    // outlive any action still playing.
    ActionList actions;
};

// A drawn frame kept as a picture beside the test, for a look.
void keepPicture(GraphicsEnv& env, const std::vector<uint32_t>& frame, const char* name) {
    std::vector<uint8_t> png;
    // No length is passed with the pixels, so the frame must hold at least 1280 * 720 = 921600 of
    // them.
    gfx::encodePng(frame.data(), 1280, 720, 1280, false, png);
    env.writeFile("capture", name, png);
    // The bare name is a relative path, so the copy lands in the working directory. Without
    // overwrite_existing a second run would throw on the picture left by the first.
    std::filesystem::copy_file(env.folder("capture") / name, name, std::filesystem::copy_options::overwrite_existing);
}

TEST(ContentCharacters, EveryCharacterPlaysItsAnimationsAndActions) {
    GraphicsEnv env("", GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    const std::string content = std::string(MIREVA_SOURCE_DIR) + "/content/";
    g_fileManager.addCategory("sprite", content + "sprite", false, true, false);
    // The settings are static and shared between characters. Dropping them here and again at the
    // end keeps one test's settings out of the next.
    SpineChara::forgetSettings();
    ContentKari kari;
    const char* names[] = {"rinsya", "kaede", "sora", "slime", "wolf", "treant"};
    std::vector<std::unique_ptr<SpineChara>> cast;
    for (const char* name : names) {
        // Each character keeps the address of kari and uses the graphics of env. Both are declared
        // before cast, so they are destroyed after it.
        cast.push_back(std::make_unique<SpineChara>(env.graphics(), env.layer(), &kari, name, 0));
        cast.back()->resetAction();
    }
    // Every action of the table plays on its character.
    std::set<std::string> acting;
    // The key holds the character's section in its second part. An action whose section matches
    // nobody in the cast plays nowhere in this loop; the comparison of acting with the six names
    // is what catches it.
    for (const auto& [key, action] : kari.actions) {
        acting.insert(key.second);
        for (auto& c : cast)
            if (c->sectionName == key.second) {
                c->resetAction();
                c->setAction(action.get(), 0);
                EXPECT_EQ(c->state, SpineChara::Acting) << key.second << " " << key.first;
                // The limit of 90 updates turns an action that never finishes into a failed
                // expectation instead of a hanging test. The action pointer going null is the sign
                // that it ended.
                for (int f = 0; f < 90 && c->action; ++f) c->update(0, 0);
                EXPECT_EQ(c->action, nullptr) << key.second << " " << key.first << " does not end";
            }
    }
    // Equality works both ways: a section without a character adds a name, and a character without
    // any action leaves one out.
    EXPECT_EQ(acting, (std::set<std::string>{"kaede", "rinsya", "slime", "sora", "treant", "wolf"}));
    // Every monster of the enemy table has a character.
    std::map<int, std::unique_ptr<Enemy>> enemies;
    Enemy::createEnemyList(enemies);
    // An empty table would let the loop below pass without checking a single enemy.
    ASSERT_FALSE(enemies.empty());
    for (const auto& [id, enemy] : enemies) {
        const bool drawn =
            std::any_of(cast.begin(), cast.end(), [&](const auto& c) { return c->charaName == enemy->charaName; });
        EXPECT_TRUE(drawn) << "enemy " << id << " " << enemy->charaName;
    }
    // A line-up in a few poses, kept as a picture beside the test for a look.
    const char* poses[][6] = {{"wait", "walk", "run", "wait", "wait", "wait"},
                              {"attack1", "cast", "guard", "attack1", "run", "attack1"},
                              {"damage", "jump", "backstep", "damage", "attack1", "cast"}};
    env.graphics().startDrawTexture();
    env.graphics().drawGradientRect(0, 0, 1280, 720, 0xFF9CC8E8, 0xFF9CC8E8, 0xFF6E8F6A, 0xFF6E8F6A);
    for (int row = 0; row < 3; ++row)
        for (std::size_t i = 0; i < cast.size(); ++i) {
            SpineChara& c = *cast[i];
            c.resetAction();
            // The columns of poses follow the order of names, so poses[1][2] gives sora "guard"
            // and poses[2][5] gives the treant "cast". The loop runs to cast.size(), so a seventh
            // character needs a seventh pose in every row, or this reads past the array.
            c.setAnimation(poses[row][i], true, false);
            for (int f = 0; f < 6; ++f) {
                c.idle = false;
                c.update(0, 0);
            }
            // Cells are 210 wide and 230 high. The last one, i = 5 and row = 2, lands at x = 1160
            // and y = 680, still inside the 1280 by 720 frame.
            c.place(110 + int(i) * 210, 220 + row * 230, 0, 0);
            c.draw(0, 0);
            // The box is checked after draw, once the pose has been placed; a figure with nothing
            // in it would not reach 20 pixels.
            EXPECT_GT(c.bodyBox.w, 20) << c.charaName << " " << poses[row][i];
            EXPECT_GT(c.bodyBox.h, 20) << c.charaName << " " << poses[row][i];
        }
    const auto frame = env.readFrame();
    env.graphics().endDrawTexture();
    keepPicture(env, frame, "characters.png");
    SpineChara::forgetSettings();
}

// The equipment page switches an adventurer to skin 1: each has a second look of
// its own, which walks, and draws beside the first.
TEST(ContentCharacters, EveryAdventurerHasASecondLookThatWalks) {
    GraphicsEnv env("", GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    g_fileManager.addCategory("sprite", std::string(MIREVA_SOURCE_DIR) + "/content/sprite", false, true, false);
    SpineChara::forgetSettings();
    ContentKari kari;
    env.graphics().startDrawTexture();
    env.graphics().drawGradientRect(0, 0, 1280, 720, 0xFF9CC8E8, 0xFF9CC8E8, 0xFF6E8F6A, 0xFF6E8F6A);
    int column = 0;
    for (const char* name : {"rinsya", "kaede", "sora"}) {
        for (int skin : {0, 1}) {
            SpineChara c(env.graphics(), env.layer(), &kari, name, skin);
            c.resetAction();
            c.setAnimation("wait", true, false);
            c.update(0, 0);
            // The walk replaces a "wait" that has already been updated once, so the second look is
            // tested through a change of animation and not just from a fresh start.
            c.setAnimation("walk", true, false);
            for (int f = 0; f < 6; ++f) {
                c.idle = false;
                c.update(0, 0);
            }
            // The column advances once per skin, giving x = 110, 320, 530 and so on. The two looks
            // of one adventurer therefore stand side by side, with rinsya's in the first two
            // columns.
            c.place(110 + column++ * 210, 420, 0, 0);
            c.draw(0, 0);
            EXPECT_GT(c.bodyBox.h, 20) << name << " skin " << skin;
        }
    }
    const auto frame = env.readFrame();
    env.graphics().endDrawTexture();
    // The two looks differ: the outfit's colours are not the same pixels.
    int differing = 0;
    // Compares two areas of 200 by 320 pixels, each starting 100 left of its figure: 110 - 100 =
    // 10 and 320 - 100 = 220. The shift of 210 equals the column spacing, so matching parts of
    // rinsya's two looks are compared. Moving the figures means moving these offsets too.
    for (int x = 0; x < 200; ++x)
        for (int y = 200; y < 520; ++y) differing += frame[y * 1280 + 10 + x] != frame[y * 1280 + 220 + x];
    EXPECT_GT(differing, 500);
    keepPicture(env, frame, "looks.png");
    SpineChara::forgetSettings();
}

}  // namespace
