/*
 * Wires the role-playing game into the surrounding program: it creates the game state, registers
 * the scene parts and passes script commands, saving, loading and setting changes on to the
 * objects that handle them. The constructor fixes the order: state first, then the command handler
 * and save block that refer to it, then the parts, and last the switch to the title. The dungeon
 * part is shared by the scene, the command handler and the save block, while the game keeps a
 * pointer for the minimap setting.
 */
#include "kari/Game.h"

#include <cstdio>
#include <ctime>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/MersenneTwister.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "gui/TextWindow.h"
#include "input/InputDevice.h"
#include "kari/GameCommand.h"
#include "kari/GameSaveBlock.h"
#include "kari/Kari.h"
#include "kari/Mikata.h"
#include "kari/battle/Battle2D.h"
#include "kari/dungeon/Dungeon2D.h"
#include "kari/dungeon/DungeonMap.h"
#include "kari/status/StatusPart.h"
#include "kari/town/ClearQuestPart.h"
#include "kari/town/Gakuen.h"
#include "kari/town/RPGShopPart.h"
#include "scenes/CGEventPart.h"
#include "scenes/ImplementWindows.h"
#include "scenes/OptionPart.h"
#include "scenes/StaffPart.h"
#include "scenes/TitlePart.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kFirstAdventurer = 1;

}  // namespace

Game::Game(SceneBase* scene, InputDevice* input, DirectGraphic& graphics, ImplementWindows* host)
    : m_scene(scene), m_input(input), m_graphics(graphics), m_host(host) {
    // Seeded with the time in seconds; the characters and several parts share this one generator.
    m_random = std::make_unique<MersenneTwister>(static_cast<std::uint32_t>(std::time(nullptr)));
    m_config = g_config;
    if (m_config) m_config->addListener(this);
    if (m_host) {
        m_engine = m_host->engine();
        m_engine->setOuter(this);
        if (m_config) {
            m_config->addListener(m_host->textWindow());
            m_config->addListener(m_host);
        }
    }
    // The characters draw and sound through the program's image registry and channels.
    m_kari =
        std::make_unique<Kari>(m_random.get(), *g_flagValue, Kari::Services{&m_graphics, g_imageLayer, g_musicLib});
    // Both helpers hold on to the state made above, and must exist before registerParts(), which
    // hands them the dungeon part.
    m_command = std::make_unique<GameCommand>(*m_kari, m_scene);
    m_saveBlock = std::make_unique<GameSaveBlock>(*m_kari, *g_flagValue);
    registerParts();
    // Only possible once "title" has been registered.
    m_scene->changeScenePart("title");
    giveStartingParty(*m_kari);
    if (m_input) m_input->loadKeyCodeNames();
}

Game::~Game() {
    // The store outlives the game: it must not call a deleted listener.
    if (m_config) m_config->removeListener(this);
    // The engine was given a pointer to this object, which is about to become invalid.
    if (m_engine) m_engine->setOuter(nullptr);
}

// The scene receives the parts as raw pointers, and the destructor here does not delete them.
void Game::registerParts() {
    m_scene->addScenePart("title", new TitlePart(m_graphics, m_input, m_scene, this));
    m_scene->addScenePart("cgevent", new CGEventPart(m_graphics, m_scene, m_input));
    m_dungeon = new Dungeon2D(m_scene, m_input, m_kari.get(), &m_graphics, g_imageLayer);
    m_scene->addScenePart("dungeon", m_dungeon);
    m_command->setDungeon(m_dungeon);
    m_saveBlock->setDungeonPart(m_dungeon);
    m_scene->addScenePart("battle", new Battle2D(m_scene, m_input, m_kari.get(), m_graphics, *g_imageLayer));
    // These parts take references to the input and the image registry, so they are registered only
    // when both exist. Otherwise their names stay unknown to the scene and the command handler
    // gets no quest part.
    if (m_input && g_imageLayer) {
        const GuiContext gui{*m_input, m_graphics, *g_imageLayer};
        m_scene->addScenePart("gakuen", new Gakuen(gui, m_scene, m_kari.get(), m_random.get(), g_musicLib));
        m_scene->addScenePart("shop", new RPGShopPart(gui, m_scene, m_kari.get()));
        auto* clearQuest = new ClearQuestPart(m_graphics, *g_imageLayer, m_input, m_kari.get());
        m_scene->addScenePart("clearquest", clearQuest);
        m_command->setClearQuestPart(clearQuest);
        m_scene->addScenePart(
            "statuspart", new StatusPart(m_graphics, *g_imageLayer, m_scene, m_input, m_random.get(), m_kari.get()));
    }
    m_scene->addScenePart("staff", new StaffPart(m_graphics, m_input, m_scene));
}

int Game::command(ScriptEngine* engine, OuterDebug* debug, const std::string& word,
                  const std::vector<std::string>& args) {
    return m_command->command(engine, debug, word, args);
}

int Game::saveData(std::vector<char>& out, Logger* log) { return m_saveBlock->saveData(out, log); }

int Game::loadData(BinaryReader& reader, int version, Logger* log) {
    // A part that is absent or of another type gives null here, which counts as not valid below.
    auto* options = dynamic_cast<OptionPart*>(m_scene->getScenePart("optionpart"));
    // Set anew on each load, before the block reads its data.
    m_saveBlock->setDataFileChecked(options != nullptr && options->isHadakaValid());
    return m_saveBlock->loadData(reader, version, log);
}

bool Game::checkData(BinaryReader& reader, int version, Logger* log) {
    return m_saveBlock->checkData(reader, version, log);
}

// Returns true for every setting, including those it ignores.
bool Game::onPropertyChanged(const std::string& section, const std::string& key, int value) {
    if (section != "game") return true;
    if (key == "difficulty") {
        m_kari->setDifficulty(value);
    } else if (key == "minimap") {
        // Remembered even when out of range; only 0 to 4 reach the dungeon.
        m_minimapScale = value;
        if (m_dungeon && value >= 0 && value <= 4) {
            m_dungeon->state().minimapScale = value;
            DungeonMap* map = m_dungeon->getDungeonMap();
            // Value 2 gives scale 0.5 and 4 gives 0.25. Value 0 leaves the map's scale as it was,
            // which also avoids a division by zero.
            if (map && value >= 1) map->scale = 1.0f / float(value);
        }
    }
    return true;
}

// Two lines of text: episode and level, then gold. Without a flag store the episode shows as 0,
// and without the first adventurer the level does.
std::string Game::getSaveComment() {
    const int episode = g_flagValue ? g_flagValue->getInt(kEpisodeValue) : 0;
    const Mikata* first = m_kari->getMikata(kFirstAdventurer);
    const int level = first ? first->level : 0;
    std::string gold;
    intToGroupedText(m_kari->getGold(), gold, false);
    char text[128];
    // snprintf cuts the text to the buffer, terminator included.
    std::snprintf(text, sizeof text, "%d話　レベル%d\nＧＯＬＤ%s", episode, level, gold.c_str());
    return text;
}

// Returns 1 when the status screen was opened and 0 when refused.
int Game::openStatus() {
    if (!m_scene->isMenuEnable() || m_input == nullptr) return 0;
    // Either button is enough: the call is refused only when neither B nor the right mouse button
    // has just been released.
    if (m_input->checkB() != BUTTON_RELEASED && m_input->mouseRight != BUTTON_RELEASED) return 0;
    m_input->clear();
    // Stored before the part changes, while the current scene is still the active one.
    m_graphics.storeScreen();
    m_scene->changeSubPart("statuspart");
    return 1;
}
