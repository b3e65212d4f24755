// mireva-pack screen: plain full-screen pictures into the packed layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "ScreenCommand.h"
#include "platform/gfx/Image.h"
#include "support/file_bytes.h"
#include "support/platform/gfx_support.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// Each pixel carries its own position: opaque alpha, x from bit 12 up, y in the low 12 bits. Pixel
// (7, 5) is 0xFF007005, so a texel taken from the wrong place compares unequal. This holds while x
// and y stay below 4096.
std::vector<uint32_t> pattern(uint32_t w, uint32_t h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = 0xFF000000U | x << 12 | y;
    return px;
}

pack::Bytes pngOf(const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    const auto png = testsupport::makePng(px, w, h);
    return pack::Bytes(png.begin(), png.end());
}

// Returns the size through w and h. The copy takes w * h * 4 bytes, so it relies on 32-bit pixels
// without row padding.
std::vector<uint32_t> decode(const pack::Bytes& png, uint32_t& w, uint32_t& h) {
    gfx::DecodedImage img;
    EXPECT_EQ(gfx::decodePng(png.data(), png.size(), img, nullptr), gfx::OK);
    w = img.width;
    h = img.height;
    std::vector<uint32_t> px(size_t(w) * h);
    std::memcpy(px.data(), img.data.data(), px.size() * 4);
    return px;
}

TEST(ScreenCommand, PicturesArePackedWhereTheDrawingReadsThem) {
    uint32_t w, h;
    const auto big = pattern(1280, 720);
    const auto packed = decode(pack::packScreenPicture(pngOf(big, 1280, 720), "big.png"), w, h);
    ASSERT_EQ(w, 1024u);
    ASSERT_EQ(h, 1024u);
    EXPECT_EQ(packed[5 * 1024 + 7], big[5 * 1280 + 7]);
    // Picture (1024 + c, r) at texel (719 - r, 719 + c).
    EXPECT_EQ(packed[(719 + 3) * 1024 + (719 - 10)], big[10 * 1280 + 1024 + 3]);
    // With c = 255 and r = 718, the picture's pixel (1279, 718) is found at texel (1, 974).
    EXPECT_EQ(packed[(719 + 255) * 1024 + (719 - 718)], big[718 * 1280 + 1279]);
    EXPECT_EQ(packed[1023 * 1024 + 1023], 0u);

    const auto small = pattern(800, 600);
    const auto packed2 = decode(pack::packScreenPicture(pngOf(small, 800, 600), "small.png"), w, h);
    ASSERT_EQ(w, 1024u);
    ASSERT_EQ(h, 512u);
    EXPECT_EQ(packed2[511 * 1024 + 799], small[511 * 800 + 799]);
    // Rows from 512 on do not fit the height, so they stand on their side to the right of the
    // picture: pixel (7, 516) is at texel (883, 7). The half from x = 400 has its own band 88
    // columns further, which puts (407, 516) at (971, 7).
    EXPECT_EQ(packed2[7 * 1024 + (887 - 4)], small[(512 + 4) * 800 + 7]);
    EXPECT_EQ(packed2[7 * 1024 + (975 - 4)], small[(512 + 4) * 800 + 407]);
}

TEST(ScreenCommand, FoldersPackMarkedPicturesAndCopyTheRest) {
    ScratchDir dir;
    const auto src = dir.path() / "src", out = dir.path() / "out";
    std::filesystem::create_directories(src / "bg");
    std::filesystem::create_directories(src / ".hidden");
    // The stream is a temporary, so the file is flushed and closed before the next statement runs.
    auto write = [](const std::filesystem::path& p, const pack::Bytes& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    write(src / "bg" / "room.screen.png", pngOf(pattern(1280, 720), 1280, 720));
    // Same pixels as room.screen.png, so only the name can decide that this one is copied.
    write(src / "chara.png", pngOf(pattern(1280, 720), 1280, 720));
    write(src / ".hidden" / "x.png", pngOf(pattern(2, 2), 2, 2));
    std::ostringstream err;
    const char* argv[] = {"screen", src.c_str(), out.c_str()};
    ASSERT_EQ(pack::runScreenCommand(3, argv, err), 0) << err.str();
    uint32_t w, h;
    const std::string room = readWholeFile((out / "bg" / "room.png").string());
    decode(pack::Bytes(room.begin(), room.end()), w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_FALSE(std::filesystem::exists(out / "bg" / "room.screen.png"));
    EXPECT_EQ(std::filesystem::file_size(out / "chara.png"), std::filesystem::file_size(src / "chara.png"));
    EXPECT_FALSE(std::filesystem::exists(out / ".hidden"));

    write(src / "bad.screen.png", pngOf(pattern(640, 480), 640, 480));
    // Both runs write to this stream; emptying it leaves only the second run's message to search.
    err.str("");
    EXPECT_EQ(pack::runScreenCommand(3, argv, err), 1);
    EXPECT_THAT(err.str(),
                testing::HasSubstr("bad.screen.png: a screen picture must be 1280 x 720 or 800 x 600, not 640 x 480"));
}

}  // namespace
