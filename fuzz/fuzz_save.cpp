// A save file: the whole block chain, loaded with the blocks that exist
// registered, then the summaries the save screen reads, then the script it
// carries run for a few steps.
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "core/FileManager.h"
#include "core/SaveData.h"
#include "platform/audio/RecordingEngine.h"
#include "script/script_fixture.h"
#include "sound/MusicLib.h"

// LATER: register "image" (ImageLayer) and "scene" (Scene) once they can be
// made without a window.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    static SaveData* save = [] {
        g_fileManager.setBaseDir(scratchFolder());
        g_fileManager.addCategory("savedata", "savedata", false, false, false);
        return new SaveData();
    }();
    testsupport::ScriptWorld world;
    auto engine = world.makeEngine();
    engine->setMaxLinesPerRun(10000);  // a loop without a wait costs a whole step
    MusicLib music(std::make_unique<audio::RecordingEngine>());
    save->clearListeners();
    save->addListener("music", &music);
    save->addListener("script", engine.get());
    writeWholeFile(scratchFolder() + "/savedata/save_1.dat", data, size);
    try {
        save->readSaveInfo("save_1.dat");
        int length = 0;
        delete[] save->readThumbnail("save_1.dat", &length, nullptr, nullptr);
        delete[] save->readListenerBlock("save_1.dat", &length);
        if (save->loadFile("save_1.dat", nullptr, nullptr) == SaveData::kLoaded) {
            for (int step = 0; step < 2 && engine->isRunning(); ++step) engine->run();
        }
    } catch (const testsupport::ScriptErrorReport&) {
        countFatal();
    } catch (const FatalInput&) {
        countFatal();
    }
    save->clearListeners();
    return 0;
}
