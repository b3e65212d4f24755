// The scene's construction, initialisation, disposal, reboot and device
// reset. Together with SceneFrame.cpp this is the composition root of the
// program: it makes the objects of the graphics, input and sound layers that
// the scene owns.
//
// Scene::init and Scene::dispose keep the system's fixed order. The objects
// that later parts of the game provide take their places where the comments
// name them: the manual viewer, the option screen, the save screen, the novel
// scene and the game object (with its title scene), and the save blocks
// "save" and "game".
#include <thread>

#include "app/Scene.h"

#include "app/WindowManager.h"
#include "core/Application.h"
#include "core/DebugPrint.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "core/PathUtil.h"
#include "core/SaveData.h"
#include "core/ScenePart.h"
#include "core/TextProperty.h"
#include "graphics/ChangePart.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/InfoDialog2.h"
#include "gui/YesNoDialog.h"
#include "input/InputDevice.h"
#include "kari/Game.h"
#include "scenes/ImplementWindows.h"
#include "scenes/ManualManager.h"
#include "scenes/NovelPart.h"
#include "scenes/OptionPart.h"
#include "scenes/SavePart.h"
#include "sound/MusicLib.h"

namespace {

Scene::NovelMaker& novelMaker() {
    static Scene::NovelMaker maker;
    return maker;
}

bool& systemScenes() {
    static bool on = false;
    return on;
}

// Hands the window manager's mode changes to the option screen.
class OptionModeListener : public WindowModeChangeListener {
public:
    explicit OptionModeListener(OptionPart& options) : m_options(options) {}
    void onWindowModeChange(bool windowed) override { m_options.onWindowModeChange(windowed); }

private:
    OptionPart& m_options;
};

// "debug.log" in the "log" folder of the state folder.
std::string debugLogPath() {
    if (g_application && g_application->isUserMode()) return g_application->getUserPath("log", "debug.log");
    return joinPath(joinPath(g_fileManager.getBaseDir(), "log"), "debug.log");
}

}  // namespace

void Scene::setNovelMaker(NovelMaker maker) { novelMaker() = std::move(maker); }

void Scene::setSystemScenes(bool on) { systemScenes() = on; }

NovelScene Scene::makeNovelScene(Scene& scene, InputDevice* input) {
    NovelServices services{GuiContext{*input, *g_directGraphic, *scene.getImageLayer()},
                           scene.getMusicLib(),
                           *g_config,
                           *g_sysData,
                           *g_flagValue,
                           g_fileManager,
                           scene.getChangePart()};
    auto* novel = new NovelPart(&scene, services);
    return NovelScene{novel, novel, novel};
}

void Scene::makeSystemScreens() {
    const GuiContext gui{*m_input, *g_directGraphic, *m_imageLayer};
    m_manual = new ManualManager(gui);
    m_manual->loadData();
    m_optionPart = new OptionPart(*g_directGraphic, this, m_input);
    m_modeListener = std::make_unique<OptionModeListener>(*m_optionPart);
    if (g_windowManager) g_windowManager->setWindowModeChangeListener(m_modeListener.get());
    addScenePart("optionpart", m_optionPart);
    m_savePart = new SavePart(*g_directGraphic, this, m_input, m_saveData.get());
    m_savePart->setValue(0);
    m_savePart->setSaveEnabled(state(SceneState::SaveEnabled) != 0);
    m_savePart->setSceneFlag0(state(SceneState::SaveScreenCopy) != 0);
    addScenePart("savepart", m_savePart);
}

void Scene::makeGame() {
    m_game = new Game(this, m_input, *g_directGraphic, m_novel.novel ? m_novel.novel->host() : nullptr);
}

void Scene::disposeSystemScreens() {
    delete m_manual;
    m_manual = nullptr;
    m_manualQueue.clear();
    if (g_windowManager) g_windowManager->setWindowModeChangeListener(nullptr);
    m_modeListener.reset();
    // The registry deleted the option and save screens.
    m_optionPart = nullptr;
    m_savePart = nullptr;
}

Scene::Scene() {
    Logger::print(&g_mainLog, "*** scene start ***");
    m_saveData = std::make_unique<SaveData>();
    // The fonts' shared text texture is the device's, made at once so the first text waits for nothing.
    if (g_directGraphic) g_directGraphic->getTextTexture();
    m_fpsImage = -1;
    m_savingImage = -1;
    for (std::uint8_t& byte : m_state) byte = 0;
    state(SceneState::Flag2) = 1;
    m_debug = g_config->getInt(cfg::debugBase) != 0;
    const bool windowed = g_config->getInt(cfg::windowMode) == 1;
    if (g_windowManager && windowed != g_windowManager->isWindowed()) g_windowManager->setWindowMode(windowed);
    m_debugPrint = new DebugPrint(debugLogPath().c_str());
    m_random = new MersenneTwister();
    g_random = m_random;
    m_flagValue = new FlagValue();
    g_flagValue = m_flagValue;
    m_showFps = true;
    m_drawBeneath = 1;
    Logger::print(&g_mainLog, "*** scene end ***");
}

Scene::~Scene() {
    Logger::print(&g_mainLog, "Scene destruct start");
    dispose();
    m_saveData.reset();  // writes what is still queued and stops the writer
    if (g_random == m_random) g_random = nullptr;
    delete m_random;
    m_random = nullptr;
    delete m_debugPrint;
    m_debugPrint = nullptr;
    if (g_flagValue == m_flagValue) g_flagValue = nullptr;
    delete m_flagValue;
    m_flagValue = nullptr;
    g_config->removeAllListeners();
    Logger::print(&g_mainLog, "Scene destruct end");
}

void Scene::init(InputDevice* input) {
    Logger::print(&g_mainLog, "*** scene init start ***");
    g_config->addListener(this);

    m_showFps = g_config->getInt(cfg::windowShowFps) != 0;
    int fps = g_config->getInt(cfg::windowFps);
    if (fps < 1) fps = cfg::windowFps.defaultValue;
    m_flagValue->clear();
    m_flagValue->clearFlags();
    if (g_windowManager) {
        g_windowManager->setShowFps(m_showFps);
        g_windowManager->setFramePeriod(1000.0 / fps);
    }
    m_saveOverlayMode = 0;
    m_subPart = nullptr;

    // The scene listens to the short-cut keys once per input device: a reboot
    // runs init again, and a second registration would deliver every key twice.
    if (input && input != m_input) input->addShortCutListener(this);
    m_input = input;
    m_drawBeneath = 1;
    for (int i = 0; i < kStateBytes; ++i) {
        if (i != static_cast<int>(SceneState::Flag2)) m_state[i] = 0;
    }

    m_imageLayer = new ImageLayer(*g_directGraphic);
    g_imageLayer = m_imageLayer;
    m_fpsImage = m_imageLayer->addImage("number32.dds", 0, 0, nullptr, 0);
    m_savingImage = m_imageLayer->addImage("saving.png", 0, 0, nullptr, 0);

    if (m_input) m_input->autoMove = g_config->getInt(cfg::mouseAutoMove) == 1;

    // The manual viewer, the option screen and the save screen.
    const bool withGame = systemScenes() && m_input && g_directGraphic;
    if (withGame) makeSystemScreens();

    m_changePart = new ChangePart(*g_directGraphic, m_input);
    m_musicLib = new MusicLib();
    g_musicLib = m_musicLib;
    // The novel scene needs the sound channels; it lives until the scene is disposed.
    if (novelMaker()) m_novel = novelMaker()(*this, m_input);

    // The game object registers the game's parts and changes to "title".
    if (withGame) makeGame();

    m_saveData->clearListeners();
    m_saveData->setSaveListener(m_game);
    if (m_savePart) m_saveData->addListener("save", m_savePart);
    m_saveData->addListener("music", m_musicLib);
    m_saveData->addListener("image", m_imageLayer);
    if (m_game) m_saveData->addListener("game", m_game);
    m_saveData->addListener("scene", this);

    m_debugPrint->addListener(m_imageLayer);

    m_frameUpdated = false;
    m_reboot = false;
    Logger::print(&g_mainLog, "*** scene init end ***");
}

void Scene::dispose() {
    Logger::print(&g_mainLog, "*** scene dispose start ***");
    if (m_musicLib) m_musicLib->stopAll();
    delete m_changePart;
    m_changePart = nullptr;
    m_optionOverlay = nullptr;
    delete m_manual;
    m_manual = nullptr;
    m_manualQueue.clear();
    if (m_imageLayer) {
        if (m_fpsImage != -1) m_imageLayer->removeImage(m_fpsImage, true);
        if (m_savingImage != -1) m_imageLayer->removeImage(m_savingImage, true);
    }
    m_fpsImage = -1;
    m_savingImage = -1;
    deleteDialogs();

    // Every registered part is deleted; the overlays, the sub-part and the
    // stack only pointed into the registry.
    m_saveOverlay = nullptr;
    m_saveOverlayMode = 0;
    m_subPart = nullptr;
    m_stack.clear();
    for (auto& entry : m_parts) delete entry.second;
    m_parts.clear();
    FreeTypeTexture::disposePool();
    g_config->removeAllListeners();
    disposeSystemScreens();
    if (m_saveData) {
        m_saveData->removeListener("save");
        m_saveData->removeListener("game");
        m_saveData->setSaveListener(nullptr);
    }
    // Reverse order of construction: the game object hands the script engine
    // back on deletion, so the novel scene that owns the engine goes after it.
    delete m_game;
    m_game = nullptr;
    delete m_novel.part;
    m_novel = NovelScene{};
    if (m_musicLib) {
        if (m_saveData) m_saveData->removeListener("music");
        if (g_musicLib == m_musicLib) g_musicLib = nullptr;
        delete m_musicLib;
        m_musicLib = nullptr;
    }
    if (m_imageLayer) {
        if (m_debugPrint) m_debugPrint->removeListener(m_imageLayer);
        if (m_saveData) m_saveData->removeListener("image");
        if (g_imageLayer == m_imageLayer) g_imageLayer = nullptr;
        delete m_imageLayer;
        m_imageLayer = nullptr;
    }
    if (m_saveData) m_saveData->removeListener("scene");
    g_fileManager.clearCache();
    m_nowPart = nullptr;
    m_nowPartName.clear();
    Logger::print(&g_mainLog, "*** scene dispose end ***");
}

void Scene::reboot() {
    Logger::print(&g_mainLog, "reboot start");
    if (m_musicLib) m_musicLib->stopAll();
    disposeNowPart();
    for (PartStackEntry& entry : m_stack) {
        if (entry.part) entry.part->dispose();
    }
    m_stack.clear();
    Logger::print(&g_mainLog, "reboot nowPart->dispose()");
    Logger::print(&g_mainLog, "reboot dispose start");
    dispose();
    Logger::print(&g_mainLog, "reboot dispose end");
    Logger::print(&g_mainLog, "reboot init start");
    init(m_input);
    Logger::print(&g_mainLog, "reboot init end");
}

void Scene::reset() {
    Logger::print(&g_mainLog, "Scene::reset start");
    if (m_imageLayer) m_imageLayer->reset();
    Logger::print(&g_mainLog, "imageLayer reset end");
    if (m_novel.part) m_novel.part->reset();
    if (m_nowPart) {
        Logger::print(&g_mainLog, "reset name:%s start", m_nowPartName.c_str());
        m_nowPart->reset();
        Logger::print(&g_mainLog, "reset name:%s end", m_nowPartName.c_str());
    }
    for (auto& entry : m_parts) {
        Logger::print(&g_mainLog, "reset name:%s start", entry.first.c_str());
        entry.second->reset();
        Logger::print(&g_mainLog, "reset name:%s end", entry.first.c_str());
    }
    // The battle's stage is drawn from tiles of its own that went with the device,
    // whether or not the battle is the part on show.
    if (ScenePart* battle = getScenePart("battle")) battle->reset();
    FreeTypeTexture::resetInstance();
    Logger::print(&g_mainLog, "Scene::reset end");
}

bool Scene::onChangeInt(const std::string& section, const std::string& key, int value) {
    if (section == cfg::windowLarge.section && key == cfg::windowLarge.key && g_directGraphic) {
        g_directGraphic->initDrawEffect(value);
    }
    return true;
}

void Scene::setFramePeriod(double milliseconds) {
    if (g_windowManager) g_windowManager->setFramePeriod(milliseconds);
}

void Scene::setWindowMode(bool windowed) {
    if (g_windowManager) g_windowManager->setWindowMode(windowed);
}

bool Scene::checkActive(bool windowActive) {
    if (windowActive || g_config->getInt(cfg::windowBgStop) != 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return false;
}

void Scene::active(bool active) {
    // With "music"/"bgstop" 1 the music pauses and voices and effects stop
    // while the window is inactive; the music resumes with the focus.
    if (!m_musicLib || g_config->getInt(cfg::musicBgStop) != 1) return;
    if (active) {
        Logger::print(&g_mainLog, "Scene::active mute off start");
        Logger::print(&g_mainLog, "Scene::active mute off end");
        m_musicLib->setPaused("bgm", false);
        Logger::print(&g_mainLog, "Scene::active replay end");
    } else {
        Logger::print(&g_mainLog, "Scene::notactive mute on start");
        Logger::print(&g_mainLog, "Scene::notactive mute on end");
        m_musicLib->stop("se");
        m_musicLib->stop("v");
        m_musicLib->setPaused("bgm", true);
        Logger::print(&g_mainLog, "Scene::notactive pause end");
    }
}
