#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/NovelLoader.h"
#include "core/PropertyListener.h"
#include "core/SaveBase.h"
#include "core/SceneBase.h"
#include "input/ShortCutListener.h"

class ChangePart;
class DebugPrint;
class FlagValue;
class ImageLayer;
class InfoDialog2;
class InputDevice;
class MersenneTwister;
class SaveData;
class ScenePart;
class YesNoDialog;

// A part pushed under the current one: its registry name, the part and the
// draw-beneath flag given to the push.
struct PartStackEntry {
    std::string name;
    ScenePart* part;
    std::uint8_t flag;
};

// The scene object: owns the scene parts (a registry by name), knows the
// current part, keeps a stack of parts pushed under it and a sub-part run over
// everything, runs the frame's update and draw in their fixed order, handles
// the scene's short-cut keys and system commands, and writes and reads the
// "scene" block of a save.
//
// The scene is part of the composition root: its set-up (SceneSetup.cpp) and
// its frame (SceneFrame.cpp) make and drive the objects of every layer below.
// Those layers reach it only through SceneBase.
class MusicLib;
class Game;
class ManualManager;
class OptionPart;
class SavePart;
class WindowModeChangeListener;
struct TextureEntry;

// The novel scene seen three ways: the object, the part the frame drives and
// the loader that starts scripts and saves its block.
struct NovelScene {
    NovelPart* novel = nullptr;
    ScenePart* part = nullptr;  // owns the object
    NovelLoader* loader = nullptr;
};

// The scene's state bytes, all saved in the "scene" block.
enum class SceneState : int {
    SaveScreenCopy = 0,  // copied into the save screen; read by nothing else
    SaveEnabled = 1,     // saving is allowed
    Flag2 = 2,           // 1 from the constructor, cleared by pushFlags; read by nothing
    Flag3 = 3,           // cleared by init and pushFlags; getStateFlag3
    NewGame = 4,         // set by the title's new game; getStateFlag4
    TitleShortCut = 5,   // the title short-cut may ask to return to the title (set only by loading)
    MenuEnabled = 6,     // the status menu may open
    Flag7 = 7,           // read by nothing
};

class Scene : public SceneBase, public ShortCutListener, public SaveBase, public PropertyListener {
public:
    static constexpr int kStateBytes = 8;

    // Makes the novel scene during init; the program installs it, and without
    // one the scene runs no scripts.
    using NovelMaker = std::function<NovelScene(Scene& scene, InputDevice* input)>;
    static void setNovelMaker(NovelMaker maker);
    // The program's novel scene: over the scene's registry, sound channels and
    // transition part; the game object links its host to the configuration.
    static NovelScene makeNovelScene(Scene& scene, InputDevice* input);
    // Whether init makes the system screens (manual, options, save and load)
    // and the game object with its parts; the program turns this on, and a
    // scene without them runs only the parts registered by hand.
    static void setSystemScenes(bool on);

    Scene();
    ~Scene() override;

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // SceneBase
    void init(InputDevice* input) override;
    bool checkActive(bool windowActive) override;
    void update() override;
    void draw() override;
    void dispose() override;
    void reset() override;
    void quit() override;
    void active(bool active) override;
    void setChangeFlag(std::uint8_t flag) override { m_changeFlag = flag; }
    std::uint8_t getChangeFlag() override { return m_changeFlag; }
    std::uint8_t getStateFlag3() override { return state(SceneState::Flag3); }
    void setDelayAction(DelayAction action) override { m_delayAction = action; }
    ChangePart* getChangePart() override { return m_changePart; }
    void pushFlags() override;
    void popFlags() override;
    void quickSave(bool captureNow) override;
    int quickLoad() override;
    void autoSave() override;
    void setReboot(bool reboot) override { m_reboot = reboot; }
    bool isReboot() override { return m_reboot; }
    void showManual(int id, int page, bool force) override;
    void addScenePart(const std::string& name, ScenePart* part) override;
    void disposeNowPart() override;
    ScenePart* changeScenePart(const std::string& name) override;
    void pushScenePart(const std::string& name, std::uint8_t flag) override;
    void popScenePart() override;
    ScenePart* changeSubPart(const std::string& name) override;
    bool isSubPartOpen() const override { return m_subPart != nullptr; }
    bool isSaveEnabled() override { return state(SceneState::SaveEnabled) != 0; }
    std::uint8_t getStateFlag4() override { return state(SceneState::NewGame); }
    bool isMenuEnable() override { return state(SceneState::MenuEnabled) != 0; }
    int openSavePart(bool saveMode, bool captureNow) override;
    void setStateFlag4(std::uint8_t flag) override { state(SceneState::NewGame) = flag; }
    void setMenuEnable(std::uint8_t flag) override { state(SceneState::MenuEnabled) = flag; }
    void setSaveEnabled(std::uint8_t flag) override;
    void setFlag51(std::uint8_t flag) override { m_flag51 = flag; }
    void openOptionPart(bool captureNow) override;
    void startScript(const char* fileName, int flag) override;
    void runCommand(const char* scriptText) override;
    void systemCommand(SystemCommand command) override;
    void setSaveComment(int comment) override;
    bool isNovelRunning() override;
    void setScriptChangeEnabled(std::uint8_t flag) override;
    NovelPart* getNovelPart() override { return m_novel.novel; }
    NovelLoader* getNovelLoader() const override { return m_novel.loader; }
    MusicLib* getMusicLib() const { return m_musicLib; }
    ImageLayer* getImageLayer() const { return m_imageLayer; }
    ScenePart* getScenePart(const std::string& name) override;
    void showLoaded() override;
    bool isDungeonScript() override;

    // ShortCutListener
    bool onShortCut(int id) override;
    bool onShortCutRelease(int id) override { return false; }

    // SaveBase: the "scene" block
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;

    // PropertyListener on "config.ini"
    bool onChangeInt(const std::string& section, const std::string& key, int value) override;
    bool onChangeString(const std::string& section, const std::string& key, const char* value) override { return true; }

    void reboot() override;
    void showYesNo(const char* text, bool yesMeansReboot);
    void showInfo(const char* text) override;
    YesNoDialog* getYesNoDialog() const { return m_yesNo; }
    InfoDialog2* getInfoDialog() const { return m_info; }

    const std::string& getNowPartName() const override { return m_nowPartName; }
    void setFramePeriod(double milliseconds) override;
    void setWindowMode(bool windowed) override;
    ScenePart* getNowPart() const { return m_nowPart; }
    ScenePart* getSubPart() const { return m_subPart; }
    Game* getGame() const { return m_game; }
    ManualManager* getManual() const { return m_manual; }
    SavePart* getSavePart() const { return m_savePart; }
    OptionPart* getOptionPart() const { return m_optionPart; }
    ScenePart* getOptionOverlay() const { return m_optionOverlay; }
    ScenePart* getSaveOverlay() const { return m_saveOverlay; }
    int getSaveOverlayMode() const { return m_saveOverlayMode; }
    // The delay action as the system numbers it.
    int getDelayAction() const { return static_cast<int>(m_delayAction); }
    const std::vector<PartStackEntry>& getPartStack() const { return m_stack; }
    std::uint8_t getDrawBeneath() const { return m_drawBeneath; }
    std::uint8_t getStateByte(int index) const { return m_state[index]; }
    void setStateByte(int index, std::uint8_t value) { m_state[index] = value; }
    bool isFpsShown() const { return m_showFps; }
    SaveData* getSaveData() const { return m_saveData.get(); }
    InputDevice* getInputDevice() const { return m_input; }

private:
    std::uint8_t& state(SceneState byte) { return m_state[static_cast<int>(byte)]; }
    void clearInput();
    void drawFrameOverlays();
    void drawSavingIcon();
    void storeScreen();
    void loadStoredScreen();
    void rotateSave(const char* prefix);

    InputDevice* m_input = nullptr;
    std::unique_ptr<SaveData> m_saveData;
    MersenneTwister* m_random = nullptr;
    DebugPrint* m_debugPrint = nullptr;
    FlagValue* m_flagValue = nullptr;
    DelayAction m_delayAction = DelayAction::None;
    std::uint8_t m_changeFlag = 0;
    bool m_yesMeansReboot = false;
    bool m_frameUpdated = false;
    bool m_debug = false;
    bool m_showFps = true;
    bool m_reboot = false;
    int m_saveOverlayMode = 0;
    bool m_loadedFromSaveScreen = false;  // the open load screen has loaded a game (showLoaded)
    void makeSystemScreens();
    void makeGame();
    void disposeSystemScreens();
    bool updateManual();
    bool updateDialogs();
    void deleteDialogs();

    ChangePart* m_changePart = nullptr;
    ManualManager* m_manual = nullptr;
    std::deque<std::pair<int, int>> m_manualQueue;  // (id, page) asked while a manual was open
    OptionPart* m_optionPart = nullptr;             // owned by the registry, as "optionpart"
    SavePart* m_savePart = nullptr;                 // owned by the registry, as "savepart"
    std::unique_ptr<WindowModeChangeListener> m_modeListener;
    Game* m_game = nullptr;
    NovelScene m_novel;
    ScenePart* m_saveOverlay = nullptr;
    ScenePart* m_optionOverlay = nullptr;
    ScenePart* m_nowPart = nullptr;
    std::string m_nowPartName;
    ImageLayer* m_imageLayer = nullptr;
    MusicLib* m_musicLib = nullptr;
    std::map<std::string, ScenePart*> m_parts;
    ScenePart* m_subPart = nullptr;
    YesNoDialog* m_yesNo = nullptr;  // from its first question until its answer
    InfoDialog2* m_info = nullptr;   // from its first message until it is dismissed
    int m_fpsImage = -1;
    int m_savingImage = -1;
    std::uint8_t m_state[kStateBytes] = {};
    std::uint8_t m_pushedState[kStateBytes] = {};
    std::vector<PartStackEntry> m_stack;
    std::uint8_t m_drawBeneath = 1;
    std::uint8_t m_flag51 = 0;
};
