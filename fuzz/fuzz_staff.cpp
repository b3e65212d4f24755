// "staff.txt": the ending credits read and drawn as they scroll, which runs
// their picture lines, then drawn again at their end.
#include "FuzzInput.h"
#include "graphics/FreeTypeTexture.h"
#include "scenes/StaffPart.h"

namespace {
constexpr int kDraws = 3;

constexpr std::initializer_list<const char*> kPictures = {"theend.png", "staff_fade01.png"};
}  // namespace

// The device, and what the first roll makes once, are made before the first
// input, which would otherwise be timed with them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzGraphicsWithPictures(kPictures);
    warmUp("staff\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzGraphics& gfx = fuzzGraphicsWithPictures(kPictures);
    writeCategoryFile("data", "staff.txt", data, size);
    guarded([&] {
        StaffPart staff(gfx.graphics, nullptr, nullptr);
        staff.init();
        for (int i = 0; i < kDraws; ++i) staff.draw();
        staff.dispose();
    });
    // The glyph atlas parked for the next roll would count as a leak at exit.
    FreeTypeTexture::disposePool();
    return 0;
}
