// Start-up and shut-down of the program, in the system's fixed order. Like the
// scene's set-up this is part of the composition root: it makes the window
// manager, which owns the device and the input device.
#include "app/Startup.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/WindowManager.h"
#include "core/Application.h"
#include "core/BinProperty.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "platform/HeapReserve.h"
#include "platform/InstanceLock.h"
#include "platform/Window.h"

namespace {

// The game's own instance lock, held from init to drop.
std::unique_ptr<platform::InstanceLock> g_instanceLock;

const char* const kContentCategories[] = {"image", "sprite", "music", "voice", "script", "data"};

// What the device and the first screen allocate in large blocks: the frame
// target (16 MB), the back buffer and the title's textures, with room to spare.
constexpr std::size_t kFirstScreenHeap = 64u << 20;

TextProperty* loadResourceTable(const char* name) {
    int size = 0;
    std::unique_ptr<char[]> text = g_application ? g_application->loadResource(name, size) : nullptr;
    if (!text) return new TextProperty();
    return new TextProperty(text.get(), static_cast<std::size_t>(size));
}

// A path of the state: under the user folder in user mode, beside the program
// otherwise.
std::string statePath(bool userMode, const char* folder, const char* file) {
    if (userMode) return g_application->getUserPath(folder, file);
    return g_application->getAppPath(joinPath(folder, file));
}

}  // namespace

std::string scriptFromCommandLine(const std::string& commandLine) {
    std::string field;
    for (const std::string& f : splitString(commandLine, ' ')) {
        if (!f.empty()) {
            field = f;
            break;
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); i += sjisCharLength(field, i)) {
        if (isPathSeparator(field[i])) start = i + 1;
    }
    return field.substr(start);
}

void logSystemInfo(Logger* log, const char* header) {
    Application& app = *g_application;
    Logger::print(log, "%s", header);
    const CpuRecord cpu = app.getCpuInfo();
    Logger::print(log, "CPU Name:%s Vendor:%s Number:%d ClockSpeed:%dMHz", trimText(cpu.name).c_str(),
                  cpu.vendor.c_str(), cpu.count, cpu.clockMhz);
    Logger::print(log, "MMX:%d SSE:%d SSE2:%d", app.hasMmx() ? 1 : 0, app.hasSse() ? 1 : 0, app.hasSse2() ? 1 : 0);
    const MemoryRecord memory = app.getMemoryInfo();
    Logger::print(log,
                  "Memory(MB) TotalPhysical:%d FreePhysical:%d totalPageFile:%d freePageFile:%d "
                  "totalVirtualMemory:%d freeVirtualMemory:%d",
                  memory.totalPhysical, memory.availablePhysical, memory.totalPageFile, memory.availablePageFile,
                  memory.totalVirtual, memory.availableVirtual);
    Logger::print(log, "Keyboard type:%d", app.getKeyboardType());
    Logger::print(log, "Mouse enabled:%d wheel:%d", app.hasMouse() ? 1 : 0, app.hasMouseWheel() ? 1 : 0);
    std::array<DriveRecord, Application::kMaxDrives> drives;
    app.getDrives(drives);
    for (const DriveRecord& drive : drives) {
        if (drive.name.empty()) break;
        Logger::print(log, "Disk Name:%s Type:%d total:%dMB free:%dMB", drive.name.c_str(), drive.type, drive.totalMb,
                      drive.freeMb);
    }
    Logger::print(log, "OS Version:%d Build:%d Sp:%d", app.getOsVersion(), app.getOsBuild(), app.getServicePack());
    Logger::print(log, "CurrentDirectory:%s", app.getAppPath("").c_str());
}

namespace {

// What the steps of init hand on to the later ones.
struct StartupState {
    std::string className;
    std::string title;
    std::string myGames;
    std::string userFolder;
    bool userMode = false;
    // Written during start-up only; closed when init returns.
    Logger systemLog{true};
};

// 1-2: the three tables carried by the program; the window class and title.
void loadResourceTables(StartupState& state, void* instance) {
    g_application = new Application(instance);
    g_errorTable = loadResourceTable("ERRORFILE");
    g_infoTable = loadResourceTable("INFOFILE");
    g_soundTable = loadResourceTable("SOUNDFILE");
    state.className = g_infoTable->getString(cfg::infoClassName);
    state.title = g_infoTable->getString(cfg::infoTitle);
}

// 3-5: the user folder; the program must not run from a CD.
void checkPlace(StartupState& state) {
    state.myGames = joinPath(getMyDocumentsFolder(), "My Games");
    state.userFolder = joinPath(state.myGames, state.className);
    g_application->setUserFolder(state.userFolder);
    if (!g_application->isNotOnCdrom()) g_message.fatalText("CDからの起動は出来ません");
    if (g_application->checkDllVersion("shlwapi.dll", 5, 0) < 5 * 65536) {
        g_message.fatalText("IE5以降がインストールされていません(shlwapi.dllのバージョン5以降が必要です)");
    }
}

// 6-7: "env.ini" chooses where the state lives; "config.ini".
void loadConfig(StartupState& state) {
    auto env = std::make_unique<TextProperty>(g_application->getAppPath("env.ini"));
    state.userMode = env->getInt(cfg::envUserDirectory) != 0;
    if (state.userMode) {
        makeDirectories(state.myGames);
        makeDirectories(state.userFolder);
    }
    g_config = new TextProperty(statePath(state.userMode, "savedata", "config.ini"));
    g_config->setAutoSave(true);
    g_application->setUserMode(state.userMode);
}

// 8-10: the file manager's folder and cache.
void setUpFileCache() {
    g_fileManager.setBaseDir(g_application->getAppPath(""));
    const int cacheDefault = cfg::cacheSizeDefault(
        static_cast<std::uint64_t>(std::max(0, g_application->getMemoryInfo().availablePhysical)));
    const int cacheMB = g_config->getInt(cfg::systemCacheSize.section, cfg::systemCacheSize.key, cacheDefault);
    g_fileManager.setCacheLimit(static_cast<std::size_t>(std::max(0, cacheMB)) * 1048576u);
    g_fileManager.setEntryLimit(static_cast<std::size_t>(std::max(1, g_config->getInt(cfg::systemArchiveEntryLimit)))
                                << 20);
}

// 19-20, taken before the logs are opened: a copy that must not run stops
// here, before it truncates the logs of the copy that runs. Their lines are
// written to the main log at their places later.
void takeInstanceLock(const StartupState& state) {
    if (platform::InstanceLock::exists(state.className + "Config")) fatalError("init", 25);
    g_instanceLock = std::make_unique<platform::InstanceLock>(state.className);
    if (!g_instanceLock->acquire()) fatalError("init", 6);
}

// 11-13: the logs.
void openLogs(StartupState& state) {
    makeDirectories(statePath(state.userMode, "log", ""));
    makeDirectories(statePath(state.userMode, "capture", ""));
    g_mainLog.open(statePath(state.userMode, "log", "main.log"));
    state.systemLog.open(statePath(state.userMode, "log", "system.log"));
    g_mainLog.setEnabled(g_config->getInt(cfg::logMain) != 0);
}

// 14-15: "sys.dat" and its marker; the save folder.
void openSystemData(const StartupState& state) {
    g_sysData = new BinProperty(statePath(state.userMode, "savedata", "sys.dat"));
    g_sysData->setAutoSave(true);
    if (state.userMode) {
        g_fileManager.addCategory("savedata", joinPath(state.userFolder, "savedata"), false, true, false);
    } else {
        g_fileManager.addCategory("savedata", "savedata", false, false, false);
    }
    if (g_sysData->getInt(kSysDataMarkerKey, kSysDataMarker) != kSysDataMarker) {
        g_message.fatalText("sys.datが壊れています");
    }
}

// 16-17: the content categories and "data.ini".
void addContent() {
    Logger::print(&g_mainLog, "ログ出力開始");
    g_fileManager.setArchiveKey(std::string(g_infoTable->getString("archive", "key", "")));
    g_fileManager.addCategory("debug", "debug", false, false, false);
    for (const char* category : kContentCategories) {
        g_fileManager.addCategory(category, std::string(category) + ".pck", true, false, true);
    }
    Logger::print(&g_mainLog, "data.ini 読み込み");
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    if (g_fileManager.getText("data", "data.ini", text, size) && text) {
        g_dataIni = new TextProperty(text.get(), size);
    } else {
        g_dataIni = new TextProperty();
    }
}

// 18-22: the stored window; the lock's lines; the system description; the window.
void createWindow(StartupState& state, void* instance, int showCommand) {
    const bool restore = g_config->getInt(cfg::windowRestore) == 1;
    const int x = g_config->getInt(cfg::windowX);
    const int y = g_config->getInt(cfg::windowY);
    const bool windowMode = g_config->getInt(cfg::windowMode) != 0;

    // The configuration tool does not run and this is the one copy of the
    // game (checked before the logs were opened).
    Logger::print(&g_mainLog, "Mutex チェック");
    Logger::print(&g_mainLog, "Mutex チェック 終了");
    Logger::print(&g_mainLog, "Mutex 作成");

    Logger::print(&g_mainLog, "システムログ出力");
    logSystemInfo(&state.systemLog, state.title.c_str());

    Logger::print(&g_mainLog, "Windowクラス作成");
    Logger::print(&g_mainLog, "Window作成");
    g_windowManager = new WindowManager(instance, showCommand, state.className, state.title);
    const bool created = restore ? g_windowManager->init(x, y, windowMode) : g_windowManager->init(-1, -1, true);
    if (!created) fatalError("init", restore ? 1 : 2);
    Logger::print(&g_mainLog, "Window作成　終了");
}

// 23-25: the device; touch, texture memory and the desktop; message boxes
// belong to the window from now on.
void createGraphic(StartupState& state) {
    Logger::print(&g_mainLog, "ビデオカードデバイス情報出力");
    DirectGraphic* graphic = g_windowManager->createGraphic();
    state.systemLog.writeLine(graphic->getDeviceReport());
    g_windowManager->initGraphic();
    Logger::print(&g_mainLog, "ビデオカードデバイス情報出力　終了");

    if (g_windowManager->loadTouchApi()) Logger::print(&state.systemLog, "タッチ対応");
    // OpenGL has no portable query of the texture memory.
    Logger::print(&state.systemLog, "Texture Memory: %uMB", 0u);
    Logger::print(&state.systemLog, "Desktop width:%d height:%d pixel:%d", g_windowManager->getDesktopWidth(),
                  g_windowManager->getDesktopHeight(), g_windowManager->getDesktopBits());

    g_message.setOwner(g_windowManager->getWindow()->native());
    g_application->setAccessibilityShortcuts(false);
}

// 26: input.
bool initInput(StartupState& state) {
    Logger::print(&g_mainLog, "入力デバイス初期化");
    const bool input = g_windowManager->initInput(statePath(state.userMode, "savedata", "key.cfg"));
    state.systemLog.writeLine(g_windowManager->getJoypadReport());
    Logger::print(&g_mainLog, "入力デバイス初期化　終了");
    return input;
}

}  // namespace

bool init(void* instance, int showCommand) {
    platform::HeapReserve firstScreen(kFirstScreenHeap);
    StartupState state;
    loadResourceTables(state, instance);
    checkPlace(state);
    loadConfig(state);
    setUpFileCache();
    takeInstanceLock(state);
    openLogs(state);
    openSystemData(state);
    addContent();
    createWindow(state, instance, showCommand);
    firstScreen.release();
    createGraphic(state);
    // 27: the system log and "env.ini" end here.
    return initInput(state);
}

bool drop() {
    Logger::print(&g_mainLog, "*** drop start ***");
    if (g_directGraphic) g_directGraphic->release();
    if (g_windowManager) {
        const bool windowed = g_windowManager->isWindowed();
        if (windowed) {
            int x = 0, y = 0;
            g_windowManager->getWindowPosition(x, y);
            g_config->setInt(cfg::windowX, x);
            g_config->setInt(cfg::windowY, y);
        }
        g_config->setInt(cfg::windowMode, windowed ? 1 : 0);
        g_windowManager->flushWindowSize();
    }
    g_sysData->setInt(kSysDataMarkerKey, kSysDataMarker);
    const bool userMode = g_application->isUserMode();
    g_config->save(statePath(userMode, "savedata", "config.ini"));
    g_sysData->save(statePath(userMode, "savedata", "sys.dat"));
    g_application->setAccessibilityShortcuts(true);

    g_message.setOwner(nullptr);
    WindowManager* windowManager = g_windowManager;
    g_windowManager = nullptr;
    delete windowManager;
    delete g_application;
    g_application = nullptr;
    delete g_config;
    g_config = nullptr;
    delete g_errorTable;
    g_errorTable = nullptr;
    delete g_sysData;
    g_sysData = nullptr;
    delete g_dataIni;
    g_dataIni = nullptr;
    delete g_infoTable;
    g_infoTable = nullptr;
    delete g_soundTable;
    g_soundTable = nullptr;
    g_instanceLock.reset();
    Logger::print(&g_mainLog, "*** drop end ***");
    return true;
}
