#pragma once
// The town's screens over small tables: a party state, a scene that records
// what the screens ask of it, and the services the screens hold without a window.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/InputDevice.h"
#include "kari/KariFixture.h"
#include "kari/town/Gakuen.h"
#include "support/core/scene_stub.h"
#include "support/media/graphics_env.h"

namespace towntest {

// Records the scene changes and scripts the town asks for.
class RecordingScene : public testsupport::SceneStub {
public:
    ScenePart* changeScenePart(const std::string& name) override {
        calls.push_back("change " + name);
        return nullptr;
    }
    void pushScenePart(const std::string& name, std::uint8_t) override { calls.push_back("push " + name); }
    void popScenePart() override { calls.push_back("pop"); }
    ScenePart* changeSubPart(const std::string& name) override {
        calls.push_back("sub " + name);
        return nullptr;
    }
    void startScript(const char* name, int) override { calls.push_back(std::string("script ") + name); }
};

using Tables = std::map<std::string, std::string>;

// A recording device and an image registry, started before the tables' folder
// takes over the category "data".
struct StartedGraphics {
    testsupport::GraphicsEnv env;
    StartedGraphics() { env.start(); }
};

struct TownWorld {
    StartedGraphics started;
    DirectGraphic& graphics = started.env.graphics();
    ImageLayer& images = started.env.layer();
    karitest::DataFolder data;
    FlagValue flags;
    std::unique_ptr<Kari> kari;
    RecordingScene scene;
    InputDevice input;

    // The fixture's small tables with the given ones in their place.
    explicit TownWorld(const Tables& tables = {}) {
        data.writeSmallTables();
        for (const auto& [name, text] : tables) data.write(name, text);
        kari = std::make_unique<Kari>(nullptr, flags);
    }
    // The demo's own tables instead of the fixture's small ones.
    void useDemoTables() {
        data.writeDemoTables();
        kari = std::make_unique<Kari>(nullptr, flags);
    }
    GuiContext gui() { return GuiContext{input, graphics, images}; }
    std::unique_ptr<Gakuen> makeGakuen() {
        return std::make_unique<Gakuen>(gui(), &scene, kari.get(), nullptr, nullptr);
    }
    void setFlag(int flag, bool on = true) { flags.getFlags().set(flag, on); }
    bool flag(int flag) const { return flags.getFlags().get(flag); }
    void setEpisode(int episode) { flags.setInt(Kari::kEpisodeValue, episode); }
};

}  // namespace towntest
