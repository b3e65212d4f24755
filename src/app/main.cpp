// The game's entry: start-up, the scene, the main loop, shut-down.
#include <clocale>
#include <memory>
#include <string>

#include "app/Scene.h"
#include "app/Startup.h"
#include "app/WindowManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "platform/Encoding.h"
#include "platform/HeapReserve.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "ja_JP.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    // The command line is the arguments joined with single spaces, in the
    // game's encoding.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    const std::string commandLine = platform::utf8ToSjis(line).value_or(std::string());

    if (!init(nullptr, 1)) return 1;
    Scene::setNovelMaker(Scene::makeNovelScene);
    Scene::setSystemScenes(true);
    auto scene = std::make_unique<Scene>();
    scene->init(g_windowManager->getInputDevice());
    // The first screen's textures are made: large blocks get their own
    // mappings again, which go back to the system when freed.
    platform::restoreHeapDefaults();
    Logger::print(&g_mainLog, "commandLine:%s", commandLine.c_str());
    const std::string script = scriptFromCommandLine(commandLine);
    if (!script.empty()) {
        // The named script is the story from the first frame on: the title
        // gives way to it as it does to a new game, instead of staying drawn
        // behind the script's lines.
        scene->disposeNowPart();
        scene->startScript(script.c_str(), 1);
    }
    g_windowManager->mainLoop(scene.get());
    scene.reset();
    drop();
    return 0;
}
