// A sprite sheet's XML, read as a widget's sheet reads it (over a picture of
// its own), then every sprite placed, drawn and drawn again as quads and numbers.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "gui/TexturePacker.h"

// The device, and what the first sheet makes once, are made before the first
// input, which would otherwise be timed with them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzGraphicsWithPictures({"sheet.png"});
    warmUp("<TextureAtlas><sprite n=\"00\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/></TextureAtlas>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzGraphics& gfx = fuzzGraphicsWithPictures({"sheet.png"});
    writeCategoryFile("data", "sheet.xml", data, size);
    guarded([&] {
        TexturePacker sheet(gfx.graphics, gfx.images, "sheet.png", "sheet.xml");
        std::vector<std::string> names;
        for (const auto& [name, frame] : sheet.getFrames()) names.push_back(name);
        for (const std::string& name : names) {
            const int id = sheet.addSprite(name, 10, 20, 0xFFFFFFFF);
            sheet.setSpriteScale(id, 1.5f);
            sheet.getSpriteWidth(id);
            sheet.addQuadByName(name, 5, 5, 0x80FFFFFF, 50);
        }
        sheet.addWhiteboxGrid(3, 0x80FFFFFF);
        for (int font = 0; font < 2; ++font) {
            sheet.loadNumberFont(font);
            sheet.addNumber(font, -1234567, 100, 100, 0xFFFFFFFF);
        }
        sheet.draw();
        sheet.flushQuads();
    });
    return 0;
}
