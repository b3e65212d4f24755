// Scaled standing pictures and scaled backgrounds, drawn through the real
// adapters onto the recording device: the quads take the scaled size and keep
// sampling the picture's own part of its power-of-two texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "graphics/ImageLayer.h"
#include "gui/GuiContext.h"
#include "input/InputDevice.h"
#include "scenes/PackerTatieSheet.h"
#include "script/ImpleImage.h"
#include "script/ScriptImage.h"
#include "support/media/graphics_env.h"
#include "support/scoped_global.h"

using namespace testsupport;

namespace {

// The bounds of the vertices of some recorded draws, and the largest u and v.
struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f, uMax = 0, vMax = 0;
};

Box boundsOf(const std::vector<gfx::RecordedDraw>& draws, std::size_t first = 0) {
    Box box;
    for (std::size_t d = first; d < draws.size(); ++d) {
        const gfx::RecordedDraw& draw = draws[d];
        // Both vertex kinds start with x and y and end with u and v.
        for (std::size_t at = 0; at + draw.stride <= draw.vertices.size(); at += draw.stride) {
            float xy[2], uv[2];
            std::memcpy(xy, &draw.vertices[at], sizeof xy);
            std::memcpy(uv, &draw.vertices[at + draw.stride - sizeof uv], sizeof uv);
            box.left = std::min(box.left, xy[0]);
            box.top = std::min(box.top, xy[1]);
            box.right = std::max(box.right, xy[0]);
            box.bottom = std::max(box.bottom, xy[1]);
            box.uMax = std::max(box.uMax, uv[0]);
            box.vMax = std::max(box.vMax, uv[1]);
        }
    }
    return box;
}

class ScaledPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // 100 x 300 in a 128 x 512 texture.
        env.writePng("image", "t_an_normal.png", solid(100, 300, 0xFFC0A080), 100, 300);
        // A packed 1280 x 720 screen picture.
        env.writePng("image", "room.png", solid(1024, 1024, 0xFF405060), 1024, 1024);
        // An animated face: a 200 x 400 body and a 20 x 10 eye.
        env.writePng("image", "t_kae_smile.png", solid(256, 512, 0xFF8090A0), 256, 512);
        std::filesystem::create_directories(env.root() / "sheets");
        std::ofstream(env.root() / "sheets" / "t_kae_smile.xml")
            << "<TextureAtlas>\n<sprite n=\"t_kae_smile\" x=\"0\" y=\"0\" w=\"200\" h=\"400\"/>\n"
               "<sprite n=\"eye\" x=\"200\" y=\"0\" w=\"20\" h=\"10\"/>\n</TextureAtlas>\n";
        env.useDataFolder(env.root() / "sheets");
        ASSERT_TRUE(env.start());
        images = std::make_unique<ImpleImage>(env.layer(), env.graphics(), nullptr);
        imageScope.set(images.get());
        pictures =
            std::make_unique<ScriptImage>(PackerTatieSheet::maker(GuiContext{input, env.graphics(), env.layer()}));
        pictures->readTatieRows({{"An", "an", "50", "normal", "", "normal"},
                                 {"Kae", "kae", "50", "normal", "", "normal#smile", "", "smile=10,20#eye,0"}});
    }
    void TearDown() override { pictures.reset(); }

    Box drawn() {
        env.recordingDevice()->clearLog();
        pictures->draw();
        return boundsOf(env.recordingDevice()->draws);
    }

    GraphicsEnv env{"[window]\nlarge=0\n"};
    InputDevice input;
    std::unique_ptr<ImpleImage> images;
    ScopedGlobal<OuterImage> imageScope{g_outerImage};
    std::unique_ptr<ScriptImage> pictures;
};

struct ScaleCase {
    float scale;
    int width, height;
};
const ScaleCase kScales[] = {{1.0f, 100, 300}, {0.5f, 50, 150}, {2.0f, 200, 600}};

TEST_F(ScaledPictures, APictureIsDrawnAtItsScaledSizeFromItsOwnPartOfTheTexture) {
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.scale);
        pictures->addIm("an", "normal", 0, "c", "t", c.scale);
        const TatiePicture& shown = *pictures->pictures().at("an");
        ASSERT_EQ(shown.width, c.width);
        ASSERT_EQ(shown.height, c.height);
        EXPECT_EQ(shown.x, 640 - c.width / 2);
        const Box box = drawn();
        EXPECT_FLOAT_EQ(box.left, float(shown.x));
        EXPECT_FLOAT_EQ(box.top, 144.0f);
        EXPECT_FLOAT_EQ(box.right, float(shown.x + c.width) - 0.5f);
        EXPECT_FLOAT_EQ(box.bottom, float(144 + c.height) - 0.5f);
        // The whole picture and nothing of the texture's empty margin, at every scale.
        EXPECT_FLOAT_EQ(box.uMax, 100.0f / 128);
        EXPECT_FLOAT_EQ(box.vMax, 300.0f / 512);
        pictures->clearIm();
    }
}

TEST_F(ScaledPictures, AnAnimatedPictureScalesItsLayersWithIt) {
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.scale);
        pictures->addIm("kae", "smile", 0, "c", "t", c.scale);
        const TatiePicture& shown = *pictures->pictures().at("kae");
        ASSERT_EQ(shown.width, int(200 * c.scale));
        const Box body = drawn();
        EXPECT_FLOAT_EQ(body.left, float(shown.x) - 0.5f);
        EXPECT_FLOAT_EQ(body.right, float(shown.x) - 0.5f + 200 * c.scale);
        EXPECT_FLOAT_EQ(body.bottom, 144.0f - 0.5f + 400 * c.scale);
        // The eye's quad is the last of the batch: its own offset and size scale too.
        const gfx::RecordedDraw& batch = env.recordingDevice()->draws.back();
        gfx::RecordedDraw eye = batch;
        const std::size_t quad = eye.vertices.size() / 2;
        eye.vertices.erase(eye.vertices.begin(), eye.vertices.begin() + std::ptrdiff_t(quad));
        const Box layer = boundsOf({eye});
        EXPECT_FLOAT_EQ(layer.left, float(shown.x + int(10 * c.scale)) - 0.5f);
        EXPECT_FLOAT_EQ(layer.top, float(144 + int(20 * c.scale)) - 0.5f);
        EXPECT_FLOAT_EQ(layer.right - layer.left, 20 * c.scale);
        EXPECT_FLOAT_EQ(layer.bottom - layer.top, 10 * c.scale);
        pictures->clearIm();
    }
}

TEST_F(ScaledPictures, AScaledBackgroundCoversItsScaledSize) {
    struct Case {
        int scale, x, y;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {100, 0, 0, -0.5f, -0.5f, 1279.5f, 719.5f},  // as an unscaled background
        {50, 0, 0, -0.5f, -0.5f, 639.5f, 359.5f},
        {200, 50, 25, -1280.5f, -360.5f, 1279.5f, 1079.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        images->setBgScaled("room", c.x, c.y, c.scale);
        env.recordingDevice()->clearLog();
        env.layer().drawImages();
        const Box box = boundsOf(env.recordingDevice()->draws);
        EXPECT_FLOAT_EQ(box.left, c.left);
        EXPECT_FLOAT_EQ(box.top, c.top);
        EXPECT_FLOAT_EQ(box.right, c.right);
        EXPECT_FLOAT_EQ(box.bottom, c.bottom);
    }
    // An unscaled background after a scaled one is drawn at the screen's size again.
    images->setBg("room");
    env.recordingDevice()->clearLog();
    env.layer().drawImages();
    EXPECT_FLOAT_EQ(boundsOf(env.recordingDevice()->draws).right, 1279.5f);
}

// Planes of one file share its texture entry; a plane added after the entry was
// resized must still sample the picture's own part, not the resized one's.
TEST_F(ScaledPictures, APlaneAddedAfterAResizeKeepsThePicturesPart) {
    const int first = images->addImage(0, 0, "t_an_normal");
    images->setImageSize(first, 70, 210);
    const int second = images->addImage(0, 0, "t_an_normal");
    env.recordingDevice()->clearLog();
    images->drawImage(second, 0, 0, 0xFFFFFFFF, 70, 210);
    EXPECT_FLOAT_EQ(boundsOf(env.recordingDevice()->draws).uMax, 100.0f / 128);
    EXPECT_FLOAT_EQ(boundsOf(env.recordingDevice()->draws).vMax, 300.0f / 512);
}

}  // namespace
