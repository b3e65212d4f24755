// Picture names from scripts, tables and saves are outside input: faces
// ("kao_%s.png"), backlog speakers ("history_%s.png"), the face a text
// window's save block restores, the pictures scripts show and the standing
// pictures of the table. Each either shows a picture planted inside the image
// folder or none at all; a picture planted beside the folder never shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BinaryReader.h"
#include "core/Globals.h"
#include "graphics/ImageLayer.h"
#include "gui/HistoryWindow.h"
#include "gui/TextWindow.h"
#include "input/InputDevice.h"
#include "script/ImpleImage.h"
#include "script/ScriptImage.h"
#include "support/core/scene_stub.h"
#include "support/file_bytes.h"
#include "support/hostile_names.h"
#include "support/media/graphics_env.h"
#include "support/platform/input_support.h"
#include "support/scoped_global.h"

using namespace testsupport;

namespace {

constexpr int kInsideWidth = 5;
constexpr int kSecretWidth = 7;

class HostilePictureNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(env.folder("image"));
        std::filesystem::copy_file(std::string(MIREVA_SOURCE_DIR) + "/content/image/textwindow.png",
                                   env.folder("image") / "textwindow.png");
        for (const char* name : {"history_bg.png", "history_bg2.png", "history_bar.png", "history_point.png"})
            picture(env.folder("image") / name, 16);
        // Beside the image folder, where "..", absolute names and a composed
        // "prefix_x/../../secret.txt.png" would lead.
        for (const char* name : {"secret.txt", "secret.txt.png"}) picture(env.root() / name, kSecretWidth);
        // The folders a composed "prefix_x/../../" name passes through exist, so
        // only the file manager stands between such a name and the secret.
        for (const char* folder : {"x", "kao_x", "history_x", "t_an_x"})
            std::filesystem::create_directories(env.folder("image") / folder);
        for (const char8_t* name : {u8"表.txt", u8"kao_表.txt.png", u8"history_表.txt.png", u8"t_an_表.txt"})
            picture(env.folder("image") / name, kInsideWidth);
        ASSERT_TRUE(env.start());
    }
    void picture(const std::filesystem::path& path, int width) {
        const std::vector<uint8_t> png = makePng(solid(uint32_t(width), 3, 0xFF808080), uint32_t(width), 3);
        std::filesystem::create_directories(path.parent_path());
        writeBytes(path, png);
    }
    GuiContext gui() { return GuiContext{input, env.graphics(), env.layer()}; }
    // The width of the picture shown under that number; -1 when none is.
    int widthOf(int image) { return image == -1 ? -1 : env.layer().getImageWidth(image); }
    std::vector<HostileName> names() const { return hostileNames((env.root() / "secret.txt").string()); }

    // Each name shows the planted inside picture when it names one, else
    // nothing; show gives the width of what it showed.
    void expectEachShownInsideOrNot(const char* where, const std::function<int(const std::string&)>& show) {
        for (const HostileName& h : names()) {
            const int width = show(h.name);
            EXPECT_NE(width, kSecretWidth) << where << ": " << h.what;
            EXPECT_EQ(width, h.inside ? kInsideWidth : -1) << where << ": " << h.what;
        }
    }

    SdlSession sdl;
    InputDevice input;
    SceneStub scene;
    GraphicsEnv env{"[window]\nlarge=0\n"};
};

TEST_F(HostilePictureNames, FacesOfTheTextWindowAndTheFaceItsSaveBlockRestores) {
    TextWindow window(scene, gui(), nullptr, *g_config, nullptr);
    expectEachShownInsideOrNot("face", [&](const std::string& name) {
        window.execCommand("kao:" + name);
        return widthOf(window.faceImage());
    });
    // A save block holds the name up to its first NUL.
    expectEachShownInsideOrNot("restored face", [&](const std::string& name) {
        window.execCommand("kao:" + name.substr(0, name.find('\0')));
        std::vector<char> block;
        window.saveData(block, nullptr);
        TextWindow restored(scene, gui(), nullptr, *g_config, nullptr);
        BinaryReader reader(block.data(), int(block.size()));
        EXPECT_EQ(restored.loadData(reader, 27, nullptr), 0);
        return widthOf(restored.faceImage());
    });
}

TEST_F(HostilePictureNames, BacklogSpeakerPictures) {
    expectEachShownInsideOrNot("speaker", [&](const std::string& name) {
        HistoryWindow history(nullptr, gui());
        history.addEntry("line<p>", name, "", "");
        history.open();
        return history.getRows().empty() ? -1 : widthOf(history.getRows()[0].face);
    });
}

TEST_F(HostilePictureNames, PicturesAScriptShows) {
    ImpleImage images(env.layer(), env.graphics(), nullptr);
    // The adapter takes C strings: a name ends at its first NUL.
    expectEachShownInsideOrNot("script picture",
                               [&](const std::string& name) { return widthOf(images.addImage(0, 0, name.c_str())); });
}

// The table names each face's picture "t_<chara>_<face>"; the script names the face.
TEST_F(HostilePictureNames, StandingPicturesNamedByTheTable) {
    ImpleImage images(env.layer(), env.graphics(), nullptr);
    ScopedGlobal<OuterImage> imageScope{g_outerImage, &images};
    for (const HostileName& h : names()) {
        ScriptImage pictures{nullptr};
        pictures.readTatieRows({{"an", "an", "50", "normal", "", "normal#" + h.name}});
        pictures.addIm("an", h.name.c_str(), 0, "c", "", 1.0f);
        const auto shown = pictures.pictures().find("an");
        const int width = shown == pictures.pictures().end() ? -1 : widthOf(shown->second->imageNo);
        EXPECT_NE(width, kSecretWidth) << h.what;
        EXPECT_EQ(width, h.inside ? kInsideWidth : -1) << h.what;
    }
}

}  // namespace
