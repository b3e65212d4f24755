// The whole scene as the program builds it (system screens, novel scene and
// game object over the recording device) saving and loading its blocks: a
// file damaged only inside its last block, "scene", changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Scene.h"
#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/SaveData.h"
#include "input/InputDevice.h"
#include "kari/Game.h"
#include "kari/Kari.h"
#include "kari/Mikata.h"
#include "scenes/ImplementWindows.h"
#include "scenes/NovelPart.h"
#include "script/ScriptEngine.h"
#include "script/ScriptImage.h"
#include "support/media/graphics_env.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// What a load may change of the running game.
struct GameState {
    // Ids are kept in the order getParty gives them, so the same members in another order compare
    // as different.
    std::vector<int> party;
    int gold = 0;
    bool flag = false;
    int value = 0;
    std::vector<int> sceneBytes;
    std::string part;

    bool operator==(const GameState& o) const {
        return party == o.party && gold == o.gold && flag == o.flag && value == o.value && sceneBytes == o.sceneBytes &&
               part == o.part;
    }
};

// GoogleTest picks this operator up to print both states when EXPECT_EQ fails. A field added to
// the struct has to be added here, in operator== and in state() too, or a change to it goes
// unnoticed.
std::ostream& operator<<(std::ostream& out, const GameState& s) {
    out << "party";
    for (int id : s.party) out << ' ' << id;
    out << " gold " << s.gold << " flag " << s.flag << " value " << s.value << " bytes";
    for (int b : s.sceneBytes) out << ' ' << b;
    return out << " part '" << s.part << "'";
}

// The demo's own files, read from the source tree.
const char* const kContentCategories[] = {"image", "data", "sprite", "script", "music", "voice"};

constexpr int kFlag = 1900;
constexpr int kValue = 1901;

class SceneSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.start());
        const std::string content = std::string(MIREVA_SOURCE_DIR) + "/content/";
        for (const char* category : kContentCategories)
            g_fileManager.addCategory(category, content + category, false, true, false);
        g_fileManager.addCategory("savedata", (env.root() / "savedata").string(), false, true, false);
        g_fileManager.clearCache();
        std::filesystem::create_directories(env.root() / "log");
        sysData = std::make_unique<BinProperty>((env.root() / "sys.dat").string());
        sysDataScope.set(sysData.get());
        std::ofstream(env.root() / "key.cfg", std::ios::binary) << "";
        ASSERT_TRUE(input.init(0, (env.root() / "key.cfg").string()));
        ASSERT_TRUE(input.initKeyboard());
        ASSERT_TRUE(input.initMouse());

        // Both settings are static, so they must be in place before the scene is built, and
        // TearDown undoes them or later scenes in the same process would inherit them.
        Scene::setNovelMaker(Scene::makeNovelScene);
        Scene::setSystemScenes(true);
        scene = std::make_unique<Scene>();
        scene->init(&input);
        ASSERT_NE(scene->getGame(), nullptr);
        ASSERT_NE(scene->getNovelPart(), nullptr);
        kari = scene->getGame()->getKari();
    }
    // The scene goes first, while the input device, the system data and the content folders it was
    // built with are still there.
    void TearDown() override {
        scene.reset();
        Scene::setSystemScenes(false);
        Scene::setNovelMaker(nullptr);
        for (const char* category : kContentCategories)
            g_fileManager.addCategory(category, category, false, false, false);
    }

    GameState state() const {
        GameState s;
        for (const Mikata* m : kari->getParty()) s.party.push_back(m->id);
        s.gold = kari->getGold();
        s.flag = g_flagValue->getFlags().get(kFlag);
        s.value = g_flagValue->getInt(kValue);
        for (int i = 0; i < Scene::kStateBytes; ++i) s.sceneBytes.push_back(scene->getStateByte(i));
        s.part = scene->getNowPartName();
        return s;
    }
    // Another party, purse, flag, value and scene state byte.
    void play(std::initializer_list<int> members, int gold, bool flag, int value, int menu) {
        // The loop walks a copy, because leaveParty changes the party that is being listed.
        for (const Mikata* m : std::vector<Mikata*>(kari->getParty())) kari->leaveParty(m->id);
        for (int id : members) kari->joinParty(id, 1);
        // addGold takes a difference: going from 1234 to 55 adds -1179.
        kari->addGold(gold - kari->getGold());
        g_flagValue->getFlags().set(kFlag, flag);
        g_flagValue->setInt(kValue, value);
        scene->setMenuEnable(std::uint8_t(menu));
    }

    std::filesystem::path savePath(const char* name) const { return env.root() / "savedata" / name; }
    std::string readFile(const char* name) const {
        std::ifstream in(savePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeFile(const char* name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the next call opens the file.
        std::ofstream(savePath(name), std::ios::binary) << bytes;
    }
    // Where the body of the "scene" block starts: after its name and size.
    static std::size_t sceneBody(const std::string& file) {
        // The explicit length 6 keeps the terminating zero in the search text. Searching from the
        // end finds the last block even if the same bytes occur earlier. A match at 100 puts the
        // body at 110: six bytes of name, then four of size.
        const std::size_t at = file.rfind(std::string("scene\0", 6));
        EXPECT_NE(at, std::string::npos);
        return at + 6 + 4;
    }
    // Where the text window's part of the "scene" block starts: after the
    // state bytes, an empty part stack, no choice labels, the script engine
    // and the pictures.
    std::size_t textWindowAt(const std::string& file) const {
        ImplementWindows* host = scene->getNovelPart()->host();
        std::vector<char> engine, pictures;
        // The engine and picture parts vary in length, so they are saved again into scratch
        // buffers just to measure them. The offset is right only while both still save to the same
        // length as when the file was written.
        host->engine()->saveData(engine, nullptr);
        host->pictures()->saveData(pictures, nullptr);
        return sceneBody(file) + Scene::kStateBytes + 4 + 4 + engine.size() + pictures.size();
    }

    // Declared first and so destroyed last, since the members below use files under its root.
    GraphicsEnv env;
    std::unique_ptr<BinProperty> sysData;
    ScopedGlobal<BinProperty> sysDataScope{g_sysData};
    InputDevice input;
    std::unique_ptr<Scene> scene;
    // Borrowed from the scene's game; not valid after the scene is reset.
    Kari* kari = nullptr;
};

// Overwrites four bytes in the machine's own byte order; at + 4 must not pass the end of the
// string.
void putInt(std::string& bytes, std::size_t at, int value) { std::memcpy(&bytes[at], &value, 4); }

}  // namespace

TEST_F(SceneSaveTest, ASaveDamagedOnlyInItsSceneBlockIsRefusedAndChangesNothing) {
    SaveData& saveData = *scene->getSaveData();
    play({1, 2}, 1234, true, 77, 1);
    const GameState saved = state();
    // The file is read back at once, so the test relies on the save being complete when saveFile
    // returns.
    ASSERT_EQ(saveData.saveFile("save_1.dat", nullptr, 0, "", false), 0);
    const std::string good = readFile("save_1.dat");

    play({3}, 55, false, 5, 0);
    const GameState running = state();
    // If the two states were equal, a load that wrongly took effect could not be told from a
    // refused one.
    ASSERT_FALSE(running == saved);

    // The edits overwrite bytes in place and keep the file's length, so the stored block sizes
    // still match.
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    // The label count follows the state bytes and the four-byte stack depth. The font size is the
    // sixth integer of the text window's part, hence 5 * 4. In a file of 1000 bytes the end marker
    // starts at 996, so the name's final zero is at 995.
    const Damage damages[] = {
        {"a choice label count past the block",
         [](std::string& f) { putInt(f, sceneBody(f) + Scene::kStateBytes + 4, 0x7FFFFFFF); }},
        {"a text window font size of 0", [this](std::string& f) { putInt(f, textWindowAt(f) + 5 * 4, 0); }},
        {"the current part's name without its end",
         [](std::string& f) { f[f.size() - 4 - 1] = 'x'; }},  // the last body byte, before the end marker
    };
    for (const Damage& damage : damages) {
        std::string bytes = good;
        damage.apply(bytes);
        writeFile("damaged.dat", bytes);
        EXPECT_EQ(saveData.checkFile("damaged.dat"), SaveData::kReadError) << damage.what;
        EXPECT_EQ(saveData.loadFile("damaged.dat", nullptr, nullptr), SaveData::kReadError) << damage.what;
        // The blocks before "scene" are intact, so a load that applied them before finding the
        // damage would show here, for instance as 1234 gold instead of 55.
        EXPECT_EQ(state(), running) << damage.what;
    }

    // The same file undamaged gives back what was saved.
    EXPECT_EQ(saveData.checkFile("save_1.dat"), SaveData::kLoaded);
    // Shows that the refusals above came from the damage and not from the set-up.
    EXPECT_EQ(saveData.loadFile("save_1.dat", nullptr, nullptr), SaveData::kLoaded);
    EXPECT_EQ(state(), saved);
}
