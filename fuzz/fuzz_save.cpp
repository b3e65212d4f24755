// A save file: the whole block chain, loaded with the blocks that exist
// registered (the scene over parts of its own, the pictures over the
// recording device, the music, the script), then the summaries the save
// screen reads, then the script it carries run for a few steps.
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "app/Scene.h"
#include "core/FileManager.h"
#include "core/SaveData.h"
#include "core/ScenePart.h"
#include "graphics/ImageLayer.h"
#include "platform/audio/RecordingEngine.h"
#include "script/script_fixture.h"
#include "sound/MusicLib.h"

namespace {

// A part the scene can make current from a save; it keeps nothing.
class QuietPart : public ScenePart {
public:
    void init() override {}
    int update() override { return 0; }
    bool draw() override { return true; }
    void dispose() override {}
};

// The scene the game registers, with the parts a save may name (made once:
// the scene is a program-wide object).
Scene& scene() {
    static Scene* made = [] {
        auto* scene = new Scene();
        for (const char* name : {"title", "gakuen", "savepart", "optionpart", "cgevent"})
            scene->addScenePart(name, new QuietPart());
        return scene;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    static FuzzGraphics& gfx = fuzzGraphics();
    static SaveData* save = [] {
        writeSmallPicture("image", "bg01.png");
        g_fileManager.addCategory("savedata", "savedata", false, false, false);
        std::filesystem::create_directories(scratchFolder() + "/savedata");
        return new SaveData();
    }();
    testsupport::ScriptWorld world;
    auto engine = world.makeEngine();
    engine->setMaxLinesPerRun(10000);  // a loop without a wait costs a whole step
    MusicLib music(std::make_unique<audio::RecordingEngine>());
    save->clearListeners();
    save->addListener("scene", &scene());
    save->addListener("music", &music);
    save->addListener("image", &gfx.images);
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
    } catch (const testsupport::ScriptErrorReport& report) {
        countFatal(report.what());
    } catch (const FatalInput& fatal) {
        countFatal(fatal.text);
    }
    save->clearListeners();
    gfx.images.clearImage();
    return 0;
}
