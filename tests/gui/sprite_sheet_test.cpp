// Sprite sheets: the sheet format, placed sprites and their one-buffer draw,
// immediate quads, digit fonts and sprite buttons, over the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "gui/TexturePacker.h"
#include "gui/TexturePackerButton.h"
#include "gui/TexturePackerGUI.h"
#include "gui_fixture.h"

namespace {

// Each sprite stands for one case of the format: plain decimal numbers, a rotated one, hexadecimal
// numbers with trim fields, one without a size, a repeated name, a foreign element and a sprite
// without a name.
const char* const kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TextureAtlas imagePath=\"sheet.png\" width=\"1000\" height=\"600\">\n"
    "  <sprite n=\"plain\" x=\"100\" y=\"50\" w=\"40\" h=\"20\"/>\n"
    "  <sprite n=\"turned\" x=\"200\" y=\"0\" w=\"40\" h=\"20\" r=\"y\"/>\n"
    "  <sprite n=\"trimmed\" x=\"0x10\" y=\"0X20\" w=\"8\" h=\"8\" oX=\"3\" oY=\"-2\" oW=\"16\" oH=\"12\"/>\n"
    "  <sprite n=\"nosize\" x=\"4\" y=\"4\"/>\n"
    "  <sprite n=\"plain\" x=\"900\" y=\"500\" w=\"1\" h=\"1\"/>\n"
    "  <other n=\"ignored\" x=\"1\" y=\"1\" w=\"1\" h=\"1\"/>\n"
    "  <sprite x=\"1\" y=\"2\" w=\"3\" h=\"4\"/>\n"
    "</TextureAtlas>\n";

TEST(SpriteSheetFormat, FramesFromATableOfSprites) {
    TexturePacker::FrameTable frames;
    std::string error;
    // The 1024 x 1024 passed here is the texture size and differs on purpose from the 1000 x 600
    // in the sheet's root element. A parser that divided by the sheet's own size would give 100 /
    // 1000 instead of 100 / 1024 for the first u0.
    ASSERT_TRUE(TexturePacker::parseSheet(kSheet, std::strlen(kSheet), 1024, 1024, frames, &error)) << error;
    struct Case {
        const char* name;
        float x, y, w, h, oX, oY;
        bool rotated;
        float u0, v0, u1, v1;
    };
    const Case cases[] = {
        // The first of two sprites with one name wins; coordinates divide by the texture size.
        {"plain", 100, 50, 40, 20, 0, 0, false, 100 / 1024.f, 50 / 1024.f, 140 / 1024.f, 70 / 1024.f},
        // Stored 40 x 20, drawn 20 x 40; the coordinates are computed before the exchange.
        {"turned", 200, 0, 20, 40, 0, 0, true, 200 / 1024.f, 0, 240 / 1024.f, 20 / 1024.f},
        {"trimmed", 16, 32, 8, 8, 3, -2, false, 16 / 1024.f, 32 / 1024.f, 24 / 1024.f, 40 / 1024.f},
        {"nosize", 4, 4, 0, 0, 0, 0, false, 4 / 1024.f, 4 / 1024.f, 4 / 1024.f, 4 / 1024.f},
        {"", 1, 2, 3, 4, 0, 0, false, 1 / 1024.f, 2 / 1024.f, 4 / 1024.f, 6 / 1024.f},
    };
    for (const Case& c : cases) {
        auto it = frames.find(c.name);
        ASSERT_NE(it, frames.end()) << c.name;
        const SpriteFrame& f = it->second;
        // The sizes and offsets are small whole numbers, which a float holds exactly, so they are
        // compared exactly; only the divided texture coordinates get a tolerance.
        EXPECT_EQ(f.x, c.x) << c.name;
        EXPECT_EQ(f.y, c.y) << c.name;
        EXPECT_EQ(f.w, c.w) << c.name;
        EXPECT_EQ(f.h, c.h) << c.name;
        EXPECT_EQ(f.oX, c.oX) << c.name;
        EXPECT_EQ(f.oY, c.oY) << c.name;
        EXPECT_EQ(f.rotated, c.rotated) << c.name;
        EXPECT_FLOAT_EQ(f.u0, c.u0) << c.name;
        EXPECT_FLOAT_EQ(f.v0, c.v0) << c.name;
        EXPECT_FLOAT_EQ(f.u1, c.u1) << c.name;
        EXPECT_FLOAT_EQ(f.v1, c.v1) << c.name;
    }
    EXPECT_EQ(frames.count("ignored"), 0u);
    // Six sprite elements were read, but the second "plain" adds no entry, which leaves five. The
    // nameless sprite counts, filed under the empty name.
    EXPECT_EQ(frames.size(), 5u);
}

TEST(SpriteSheetFormat, NumbersAndMalformedSheets) {
    // A sign may stand before the 0x prefix, reading stops at the first character that is no digit
    // ("9px" gives 9), and text without a leading number gives 0. The last case has a magnitude of
    // 2147483648, one more than an int can hold, so it only fits once the sign is applied.
    const std::pair<const char*, int> numbers[] = {{"12", 12},    {"-7", -7},     {"0x1F", 31},
                                                   {"0XfF", 255}, {"-0x10", -16}, {"", 0},
                                                   {"9px", 9},    {"abc", 0},     {"-0x80000000", INT32_MIN}};
    for (const auto& [text, value] : numbers) EXPECT_EQ(TexturePacker::parseNumber(text), value) << text;
    EXPECT_EQ(TexturePacker::parseNumber(nullptr), 0);

    TexturePacker::FrameTable frames;
    std::string error;
    // The sprite element is never closed, so the closing root tag does not match and the XML is
    // not well formed.
    const std::string broken = "<TextureAtlas><sprite n=\"a\" x=\"1\"></TextureAtlas>";
    EXPECT_FALSE(TexturePacker::parseSheet(broken.data(), broken.size(), 64, 64, frames, &error));
    EXPECT_FALSE(error.empty());
    // Without a TextureAtlas root there is nothing to read, which is not an error.
    const std::string other = "<Atlas><sprite n=\"a\"/></Atlas>";
    EXPECT_TRUE(TexturePacker::parseSheet(other.data(), other.size(), 64, 64, frames, &error));
    // The same table went through the failed parse and this one, so being empty also shows that
    // sprite "a" of the broken sheet did not stay behind.
    EXPECT_TRUE(frames.empty());
}

TEST(SpriteQuads, RotateAndTranslate) {
    SpriteFrame f;
    f.u1 = f.v1 = 1;
    gfx::Vertex3D q[6];
    setQuadVertices(q, 10, 20, 4, 2, f, 0xFF000000);
    // The last two arguments are the old position and the quad moves by the difference, here by
    // (100, 200). Passing a wrong old position would shift the quad instead of placing it at (110,
    // 220).
    translateQuad(q, 110, 220, 10, 20);
    EXPECT_FLOAT_EQ(q[0].x, 110);
    EXPECT_FLOAT_EQ(q[5].y, 222);
    // The quad covers (110, 220) to (114, 222). Its first corner lies at (-2, -1) from the centre
    // and a quarter turn takes (x, y) to (-y, x), so it lands at (1, -2) from the centre, which is
    // (113, 219).
    rotateQuad(q, float(M_PI / 2));  // about (112, 221)
    EXPECT_NEAR(q[0].x, 113, 1e-4);
    EXPECT_NEAR(q[0].y, 219, 1e-4);
    EXPECT_NEAR(q[5].x, 111, 1e-4);
    EXPECT_NEAR(q[5].y, 223, 1e-4);
}

class SheetTest : public GuiTest {
protected:
    // Both files must be written before the packer is built, because its constructor loads them.
    // Clearing the log last drops what the loading recorded, so a test's draw counts begin at
    // zero.
    void SetUp() override {
        GuiTest::SetUp();
        writePicture("sheet.png", 1000, 600);
        writeData("sheet.xml",
                  "<TextureAtlas>\n"
                  "<sprite n=\"a\" x=\"0\" y=\"0\" w=\"40\" h=\"20\"/>\n"
                  "<sprite n=\"b\" x=\"40\" y=\"0\" w=\"10\" h=\"30\" oX=\"2\" oY=\"3\"/>\n"
                  "<sprite n=\"r\" x=\"100\" y=\"0\" w=\"40\" h=\"20\" r=\"y\"/>\n"
                  "<sprite n=\"btn\" x=\"0\" y=\"100\" w=\"50\" h=\"20\"/>\n"
                  "<sprite n=\"btn_push\" x=\"0\" y=\"120\" w=\"50\" h=\"20\"/>\n"
                  "<sprite n=\"btn_dis\" x=\"0\" y=\"140\" w=\"50\" h=\"20\"/>\n"
                  "<sprite n=\"whitebox\" x=\"500\" y=\"500\" w=\"8\" h=\"4\"/>\n"
                  "<sprite n=\"10\" x=\"0\" y=\"200\" w=\"10\" h=\"16\"/>\n"
                  "<sprite n=\"11\" x=\"10\" y=\"200\" w=\"6\" h=\"16\"/>\n"
                  "<sprite n=\"12\" x=\"20\" y=\"200\" w=\"10\" h=\"16\"/>\n"
                  "<sprite n=\"1minus\" x=\"30\" y=\"200\" w=\"8\" h=\"4\"/>\n"
                  "<sprite n=\"1comma\" x=\"40\" y=\"200\" w=\"4\" h=\"6\"/>\n"
                  "</TextureAtlas>\n");
        packer = std::make_unique<TexturePacker>(env->graphics(), env->layer(), "sheet.png", "sheet.xml");
        device->clearLog();
    }
    // Gives the recorded bytes of one draw as vertices, six to a sprite. The pointer leads into
    // the device's log, so it has to be fetched again after clearLog(); at() throws when there was
    // no such draw.
    const gfx::Vertex3D* drawnVertices(size_t draw = 0) const {
        return reinterpret_cast<const gfx::Vertex3D*>(device->draws.at(draw).vertices.data());
    }
    std::unique_ptr<TexturePacker> packer;
};

TEST_F(SheetTest, RotatedSpriteIsDrawnTurnedWithItsTextureSize) {
    ASSERT_NE(packer->findSprite("r"), nullptr);
    const int id = packer->addSprite("r", 100, 200, 0xFF112233);
    EXPECT_EQ(packer->getSpriteWidth(id), 20);
    EXPECT_EQ(packer->getSpriteHeight(id), 40);
    packer->draw();
    ASSERT_EQ(device->draws.size(), 1u);
    const gfx::Vertex3D* v = drawnVertices();
    // Placed sprites are shifted by half a pixel to the upper left: 100 becomes 99.5, and the
    // turned size of 20 x 40 puts the last corner at 99.5 + 20 and 199.5 + 40.
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[5].x, 119.5f);
    EXPECT_FLOAT_EQ(v[5].y, 239.5f);
    EXPECT_EQ(v[0].color, 0xFF112233u);
    // Corners take (u1, v0), (u1, v1), (u0, v0), (u0, v0), (u1, v1), (u0, v1) over the 1024 texture.
    const float u0 = 100 / 1024.f, u1 = 140 / 1024.f, v1 = 20 / 1024.f;
    // The top left corner on screen takes the picture's top right, and the bottom right corner
    // takes its bottom left. This assignment alone turns the picture by a quarter; the vertex
    // positions form an upright rectangle as usual.
    const float uv[6][2] = {{u1, 0}, {u1, v1}, {u0, 0}, {u0, 0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, uv[i][1]) << i;
    }
}

TEST_F(SheetTest, AllSpritesInOneDrawAndTheBufferRefilledOnlyAfterAChange) {
    const int a = packer->addSprite("a", 0, 0, 0xFFFFFFFF);
    const int b = packer->addSprite("b", 10, 10, 0xFFFFFFFF);
    const int c = packer->addSprite("a", 20, 20, 0xFFFFFFFF);
    // A name the sheet lacks gives 0, which is why ids begin at 1. The failed call uses up no id,
    // as the next sprite added below gets 4.
    EXPECT_EQ(packer->addSprite("missing", 0, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
    packer->draw();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].primitives, 6u);
    // Three sprites need 18 vertices, and the buffer is made larger by the spare so that a few
    // more sprites do not force a new one.
    EXPECT_EQ(packer->getBufferCapacity(), 18 + TexturePacker::kBufferSpare);
    EXPECT_FALSE(packer->isDirty());
    const int buffer = packer->getBufferId();
    packer->draw();
    EXPECT_FALSE(packer->isDirty());

    // Removing keeps the others' ids and order; a new sprite is drawn last;
    // changing a picture keeps its place.
    packer->removeSprite(b);
    // Removing an id a second time is harmless and must not take another sprite with it.
    packer->removeSprite(b);
    const int d = packer->addSprite("b", 30, 30, 0xFFFFFFFF);
    // The id of the removed sprite is not given out again, so an old id held by a caller cannot
    // come to mean a new sprite.
    EXPECT_EQ(d, 4);
    EXPECT_TRUE(packer->changeSprite(a, "b"));
    EXPECT_FALSE(packer->changeSprite(a, "missing"));
    EXPECT_TRUE(packer->isDirty());
    device->clearLog();
    packer->draw();
    // One sprite went and one came, so 18 vertices still fit and the same buffer is refilled.
    EXPECT_EQ(packer->getBufferId(), buffer);
    const gfx::Vertex3D* v = drawnVertices();
    EXPECT_FLOAT_EQ(v[0].x, -0.5f + 2);  // a, now "b" with its trim offset
    EXPECT_FLOAT_EQ(v[0].u, 40 / 1024.f);
    // Vertex 6 begins the second sprite. It is c, since the sprites after the removed one close up
    // in the vertex data while their ids stay.
    EXPECT_FLOAT_EQ(v[6].x, 19.5f);       // c
    EXPECT_FLOAT_EQ(v[12].x, 29.5f + 2);  // d
    EXPECT_EQ(device->draws[0].primitives, 6u);

    // The last argument is a percentage, while setSpriteScale() takes a factor. The scale replaces
    // the earlier one instead of multiplying it: the height of 20 times 2.0 gives 40, where 50 %
    // times 2.0 would have given 20.
    packer->setSpritePosition(c, 100, 100, 50);
    EXPECT_EQ(packer->getSpriteWidth(c), 20);
    packer->setSpriteScale(c, 2.0f);
    EXPECT_EQ(packer->getSpriteHeight(c), 40);
    packer->resetSpriteScale(c);
    EXPECT_EQ(packer->getSpriteWidth(c), 40);
    EXPECT_EQ(packer->getSpriteWidth(99), 0);
}

TEST_F(SheetTest, NothingIsDrawnWithoutSpritesOrQuads) {
    packer->draw();
    packer->flushQuads();
    EXPECT_TRUE(device->draws.empty());
}

TEST_F(SheetTest, WhiteboxGridHas41Columns) {
    // The grid takes its step from the "whitebox" sprite of 8 x 4. Two rows of 41 make 82 sprites,
    // and the last one stands in column 40 of row 1, at x = 320 and y = 4.
    const int group = packer->addWhiteboxGrid(2, 0x80FFFFFF);
    ASSERT_NE(group, 0);
    const auto* ids = packer->findGroup(group);
    ASSERT_EQ(ids->size(), 82u);
    const SpriteInstance* last = packer->findInstance(ids->back());
    EXPECT_EQ(last->placement.x, 40 * 8);
    EXPECT_EQ(last->placement.y, 4);
    // Removing the group also removes the sprites that belong to it, so no instance is left to be
    // drawn.
    packer->removeGroup(group);
    EXPECT_EQ(packer->getInstanceCount(), 0u);
}

TEST_F(SheetTest, ImmediateQuadsAndNumbers) {
    packer->clearQuads();
    // Quads are appended in call order and leave in one draw at flushQuads(), so the vertex
    // numbers below follow the calls: 0 to 5 for this quad, 6 to 11 for the next and 12 onwards
    // for the number.
    packer->addQuadByName("b", 10, 10, 0xFFFFFFFF, 200);
    packer->addQuadRect(*packer->findSprite("b"), 10, 10, 5, 5, 0xFFFFFFFF);
    // The font is formed by the sprites whose names begin with its number: "10" to "12" are the
    // digits 0 to 2, and "1minus" is the sign. It is loaded before addNumber() draws with it.
    packer->loadNumberFont(1);
    packer->addNumber(1, -120, 100, 50, 0xFF00FF00);
    packer->flushQuads();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].primitives, 2u * 6u);
    const gfx::Vertex3D* v = drawnVertices();
    // The percentage enlarges the width from 10 to 20 but leaves the trim offset at 2.
    EXPECT_FLOAT_EQ(v[5].x, 9.5f + 2 + 20);  // scaled by 200 %
    EXPECT_FLOAT_EQ(v[6].x, 12);             // explicit size: offset, no half pixel
    EXPECT_FLOAT_EQ(v[11].x, 17);
    // "-120": the minus centred on the digit height, then the digits side by side.
    EXPECT_FLOAT_EQ(v[12].x, 99.5f);
    // The minus is 4 high and the digits are 16, so it is moved down by 8 - 2 = 6.
    EXPECT_FLOAT_EQ(v[12].y, 49.5f + 8 - 2);
    // Each character advances by its own width: 8 for the minus, 6 for the "1" and 10 for the "2",
    // giving 107.5, 113.5 and 123.5.
    EXPECT_FLOAT_EQ(v[18].x, 107.5f);
    EXPECT_FLOAT_EQ(v[24].x, 113.5f);
    EXPECT_FLOAT_EQ(v[30].x, 123.5f);
    EXPECT_FLOAT_EQ(v[30].u, 0);
    EXPECT_EQ(v[30].color, 0xFF00FF00u);
}

TEST_F(SheetTest, SpriteButtonFollowsItsState) {
    TexturePackerButton button(packer.get(), "btn", 100, 100);
    EXPECT_EQ(button.getWidth(), 50);
    button.update(150, 120, false);  // edges count as inside
    EXPECT_TRUE(button.hover);
    EXPECT_EQ(button.currentName, "btn_over");  // no such sprite: the picture stays
    // The name follows the state even when no sprite carries it, so the picture has to be checked
    // by its place in the sheet: y = 100 belongs to "btn".
    EXPECT_FLOAT_EQ(packer->findInstance(button.instanceId)->placement.frame->y, 100);
    button.update(120, 110, true);
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(button.currentName, "btn_push");
    // A second update with the click still given turns the press off again, so the press has to be
    // read after the update that set it.
    button.update(120, 110, true);
    EXPECT_FALSE(button.pressed);
    // A click outside the button neither presses it nor keeps the hover.
    button.update(0, 0, true);
    EXPECT_FALSE(button.hover);
    EXPECT_FALSE(button.pressed);
    button.enabled = false;
    button.updateImage();
    EXPECT_EQ(button.currentName, "btn_dis");
    button.update(120, 110, true);
    EXPECT_FALSE(button.pressed);
    const int id = button.instanceId;
    button.setPosition(10, 20);
    // The move is made on the sprite already placed, so the id taken before it still finds the
    // button's picture.
    EXPECT_FLOAT_EQ(packer->findInstance(id)->placement.x, 10);
}

TEST_F(SheetTest, GuiFeedsItsButtonsWithTheMouse) {
    TexturePackerGUI sheetGui(gui(), "sheet.png", "sheet.xml");
    sheetGui.buttons.push_back(new TexturePackerButton(sheetGui.getPacker(), "btn", 200, 200));
    const int image = sheetGui.addImage("a", 5, 6);
    EXPECT_EQ(sheetGui.getImages().at(image).width, 40);
    // The click has to pass through a frame before update() can hand it to the buttons.
    clickAt(210, 210);
    frame();
    sheetGui.update();
    EXPECT_TRUE(sheetGui.buttons[0]->pressed);
    sheetGui.removeImage(image);
    EXPECT_EQ(sheetGui.getPacker()->getInstanceCount(), 1u);
    // Removing an image takes its sprite out of the packer, leaving only the button's, but its
    // entry stays in the list until clearImages().
    EXPECT_EQ(sheetGui.getImages().count(image), 1u);
    sheetGui.clearImages();
    EXPECT_TRUE(sheetGui.getImages().empty());
}

using SheetDeath = SheetTest;

TEST_F(SheetDeath, MissingSpriteNamesTheSheetAndTheSprite) {
    // The block runs in a child process and the pattern is matched against its error output, so
    // the text box has to be echoed there. Unlike addSprite(), which returns 0, the immediate quad
    // ends the program on an unknown name.
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            packer->addQuadByName("ghost", 0, 0, 0xFFFFFFFF, 100);
        },
        "sheet.xml has no sprite ghost");
}

TEST_F(SheetDeath, MissingPictureAndMalformedSheetAreFatal) {
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            TexturePacker p(env->graphics(), env->layer(), "nothing.png", "sheet.xml");
        },
        "TexturePacker error:nothing.png");
    // The picture is good this time, so only the sheet can cause the failure, and the message has
    // to name it.
    writeData("bad.xml", "<TextureAtlas><sprite n=\"a\"></TextureAtlas>");
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            TexturePacker p(env->graphics(), env->layer(), "sheet.png", "bad.xml");
        },
        "TexturePacker error:bad.xml");
}

TEST_F(SheetTest, UnreadableSheetHasNoFrames) {
    // A sheet that cannot be opened leaves an empty table, whereas a malformed one ends the
    // program.
    TexturePacker p(env->graphics(), env->layer(), "sheet.png", "absent.xml");
    EXPECT_TRUE(p.getFrames().empty());
    EXPECT_EQ(p.addSprite("a", 0, 0, 0xFFFFFFFF), 0);
    TexturePackerButton button(&p, "btn", 0, 0);
    EXPECT_EQ(button.instanceId, 0);
    // The button has no picture, yet it still takes a click on its own corner because the edges
    // count as inside.
    button.update(0, 0, true);
    EXPECT_TRUE(button.pressed);
}

}  // namespace
