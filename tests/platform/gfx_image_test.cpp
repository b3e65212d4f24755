// Picture files, pixel formats and the box filter of the device layer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/Image.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/RecordingDevice.h"
#include "support/platform/gfx_support.h"

using namespace gfx;

namespace {

// Builds the 128 bytes that stand before the pixels of a DDS file, with height stored ahead of
// width. Callers append the pixel data themselves, or leave it short to test a truncated file.
std::vector<uint8_t> ddsHeader(uint32_t w, uint32_t h, uint32_t pfFlags, uint32_t fourCC, uint32_t bits, uint32_t r,
                               uint32_t g, uint32_t b, uint32_t a) {
    std::vector<uint8_t> d(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
    std::memcpy(d.data(), "DDS ", 4);
    put(4, 124);
    put(12, h);
    put(16, w);
    put(76, 32);
    put(80, pfFlags);
    put(84, fourCC);
    put(88, bits);
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
    return d;
}

TEST(GfxImage, PngRoundTripKeepsPixelsAndAlpha) {
    const std::vector<uint32_t> px = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFABCDEF, 0x7F010203, 0xFF000000};
    DecodedImage img;
    const auto png = testsupport::makePng(px, 3, 2);
    ASSERT_EQ(decodePng(png.data(), png.size(), img, nullptr), OK);
    EXPECT_EQ(img.width, 3u);
    EXPECT_EQ(img.height, 2u);
    std::vector<uint32_t> back(6);
    std::memcpy(back.data(), img.data.data(), 24);
    EXPECT_EQ(back, px);

    ImageInfo info;
    ASSERT_EQ(getImageInfoFromFileInMemory(png.data(), png.size(), info), OK);
    EXPECT_EQ(info.format, FMT_A8R8G8B8);
    // With false as the last argument the file carries no alpha, which the reader reports as an X
    // format.
    const auto rgb = testsupport::makePng(px, 3, 2, false);
    ASSERT_EQ(getImageInfoFromFileInMemory(rgb.data(), rgb.size(), info), OK);
    EXPECT_EQ(info.format, FMT_X8R8G8B8);
    EXPECT_EQ(info.fileFormat, IFF_PNG);
}

TEST(GfxImage, BadFilesAreInvalidDataWithAReason) {
    const auto png = testsupport::makePng({0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2, 2);
    auto truncatedPng = png;
    // The closing IEND chunk of a PNG takes 12 bytes, so cutting 20 also removes the end of the
    // chunk before it and not just the end marker.
    truncatedPng.resize(png.size() - 20);
    auto dxt = ddsHeader(8, 8, 0x4, FMT_DXT5, 0, 0, 0, 0, 0);
    dxt.resize(128 + 63);  // one byte short of four blocks
    auto huge = ddsHeader(100000, 4, 0x4, FMT_DXT1, 0, 0, 0, 0, 0);
    auto odd = ddsHeader(4, 4, 0x4, makeFourCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0);
    auto rgb = ddsHeader(4, 4, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    rgb.resize(128 + 4 * 4 * 4 - 1);
    const std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {{"truncated png", truncatedPng, "PNG"},
                 {"short dxt", dxt, "truncated"},
                 {"huge dds", huge, "size"},
                 {"unknown compression", odd, "compression"},
                 {"short rgb dds", rgb, "truncated"},
                 {"gif", garbage, "not a PNG or DDS"}};
    for (const auto& c : cases) {
        DecodedImage img;
        std::string error;
        EXPECT_EQ(decodeImage(c.bytes.data(), c.bytes.size(), img, &error), ERR_INVALIDDATA) << c.name;
        // The reason is checked as well as the code, so that a file refused for some other cause
        // does not pass.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

namespace {

// The CRC-32 that PNG uses, worked out bit by bit: the register starts as all ones, takes in the
// bytes lowest bit first and is inverted at the end.
uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in just when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A small PNG whose header claims width x height (its CRC mended), so only the
// size check can tell.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    auto png = testsupport::makePng({0xFF000000}, 1, 1);
    auto putBig = [&](size_t at, uint32_t v) {
        // PNG numbers are big-endian, highest byte first: 16384 is written as 00 00 40 00.
        for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    putBig(16, width);  // IHDR data starts after the signature, length and type
    putBig(20, height);
    // Must follow both size writes, since it covers them: 4 bytes of chunk type and 13 of data
    // from offset 12. The CRC itself follows at 12 + 17 = 29.
    putBig(29, crc32Of(&png[12], 17));
    return png;
}

}  // namespace

TEST(GfxImage, APngClaimingMoreThanItsBytesCanHoldIsRefusedBeforeAllocating) {
    // Deflate expands by about 1032 to 1 at most, so under 100 bytes can yield some 100 KB, far
    // less than 16384 x 16384 pixels need. The 64 x 64 claim below needs about 16 KB, which is
    // possible, so its header is accepted.
    const auto huge = pngClaiming(16384, 16384);
    ASSERT_LT(huge.size(), 100u);
    DecodedImage img;
    std::string error;
    EXPECT_EQ(decodeImage(huge.data(), huge.size(), img, &error), ERR_INVALIDDATA);
    EXPECT_NE(error.find("16384 x 16384 is more than a file of"), std::string::npos) << error;
    EXPECT_TRUE(img.data.empty());
    ImageInfo info;
    EXPECT_EQ(getImageInfoFromFileInMemory(huge.data(), huge.size(), info, &error), ERR_INVALIDDATA);
    const auto fitting = pngClaiming(64, 64);  // more than its pixels, but deflate could hold it
    EXPECT_EQ(getImageInfoFromFileInMemory(fitting.data(), fitting.size(), info, &error), OK);
}

TEST(GfxImage, ATextureBeyondTheDevicesLargestIsRefusedBeforeDecoding) {
    RecordingSystem system;
    PresentParameters p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    Device* out = nullptr;
    ASSERT_EQ(system.createDevice(0, DEVTYPE_HAL, nullptr, 0, p, &out), OK);
    // The test takes ownership of the created device here and does not release it by hand.
    std::unique_ptr<RecordingDevice> device(static_cast<RecordingDevice*>(out));
    Caps caps;
    device->getDeviceCaps(caps);
    // One pixel wider than the device allows and just two rows high, so width is the limit that is
    // broken and the file stays small.
    const auto wide = testsupport::makePng(std::vector<uint32_t>(size_t(caps.maxTextureWidth + 1) * 2, 0xFF000000),
                                           caps.maxTextureWidth + 1, 2);
    Texture* tex = nullptr;
    std::string error;
    EXPECT_EQ(
        createTextureFromFileInMemory(device.get(), wide.data(), wide.size(), FMT_UNKNOWN, POOL_MANAGED, &tex, &error),
        ERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
    EXPECT_NE(error.find("larger than the device's largest texture"), std::string::npos) << error;
}

TEST(GfxImage, UncompressedDdsIsReadThroughItsMasks) {
    // Pixel bytes are stored lowest first: 56 34 12 80 is 0x80123456. The second case has red in
    // the lowest byte and must come out in the same channel order as the first. The last reads
    // 0x800F: alpha 8 expands to 0x88 and blue F to 0xFF.
    struct Case {
        uint32_t bits, r, g, b, a;
        std::vector<uint8_t> pixel;
        uint32_t expect;
        Format format;
    } cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {0x56, 0x34, 0x12, 0x80}, 0x80123456, FMT_A8R8G8B8},
        {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {0x12, 0x34, 0x56, 0xFF}, 0xFF123456, FMT_A8R8G8B8},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, {0x56, 0x34, 0x12}, 0xFF123456, FMT_X8R8G8B8},
        {16, 0xF800, 0x7E0, 0x1F, 0, {0x00, 0xF8}, 0xFFFF0000, FMT_R5G6B5},
        {16, 0xF00, 0xF0, 0xF, 0xF000, {0x0F, 0x80}, 0x880000FF, FMT_A4R4G4B4},
    };
    for (const auto& c : cases) {
        // The lowest flag bit marks an alpha mask as present, so it is set just for the cases that
        // have one.
        auto dds = ddsHeader(1, 1, 0x40 | (c.a ? 1 : 0), 0, c.bits, c.r, c.g, c.b, c.a);
        dds.insert(dds.end(), c.pixel.begin(), c.pixel.end());
        DecodedImage img;
        ImageInfo info;
        ASSERT_EQ(decodeDds(dds.data(), dds.size(), img, &info, nullptr), OK) << c.bits;
        uint32_t got;
        std::memcpy(&got, img.data.data(), 4);
        EXPECT_EQ(got, c.expect) << std::hex << c.r;
        EXPECT_EQ(info.format, c.format);
    }
}

TEST(GfxImage, PixelFormatsConvertBothWays) {
    // out is what survives the format: X formats and FMT_R5G6B5 return opaque alpha whatever went
    // in. The single alpha bit of FMT_A1R5G5B5 turns on at half: 0x7F reads back as 0 and 0x80 as
    // 255.
    struct Case {
        Format f;
        uint32_t in, out;
    } cases[] = {
        {FMT_A8R8G8B8, 0x12345678, 0x12345678}, {FMT_X8R8G8B8, 0x12345678, 0xFF345678},
        {FMT_R5G6B5, 0x00FFFFFF, 0xFFFFFFFF},   {FMT_R5G6B5, 0x80FF0000, 0xFFFF0000},
        {FMT_A1R5G5B5, 0x7FFFFFFF, 0x00FFFFFF}, {FMT_A1R5G5B5, 0x80000000, 0xFF000000},
        {FMT_A4R4G4B4, 0x88442211, 0x88442211}, {FMT_X4R4G4B4, 0x00FFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        uint8_t buf[4] = {};
        fromArgb(c.f, c.in, buf);
        EXPECT_EQ(toArgb(c.f, buf), c.out) << c.f << " " << std::hex << c.in;
    }
}

TEST(GfxImage, DxtEncodingSurvivesARoundTrip) {
    // A 6 x 5 picture (partial edge blocks) of two colours per block and a
    // transparent corner.
    const uint32_t w = 6, h = 5;
    std::vector<uint32_t> px(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[y * w + x] = x < 4 ? (y < 2 ? 0xFFFF0000 : 0xFF800000) : (y < 2 ? 0xFF00FF00 : 0xFF0000FF);
    px[0] = 0x00FF0000;  // transparent, its colour that of the block
    for (Format f : {FMT_DXT1, FMT_DXT3, FMT_DXT5}) {
        std::vector<uint8_t> blocks(rowPitch(f, w) * storageRows(f, h));
        encodeBlocks(f, px.data(), w, h, w, blocks.data());
        std::vector<uint32_t> back(w * h);
        decodeBlocks(f, blocks.data(), w, h, back.data());
        EXPECT_EQ(back[0] >> 24, 0u) << f;
        // Pixel 0 is left out because DXT1 keeps no colour for a transparent texel; its alpha was
        // checked above. The tolerance of 8 covers 5-bit rounding: 0x80 is stored as 16 of 31 and
        // returns as 132.
        for (uint32_t i = 1; i < w * h; ++i) {
            for (int s = 0; s < 32; s += 8)
                EXPECT_NEAR(int((back[i] >> s) & 255), int((px[i] >> s) & 255), 8) << f << " at " << i;
        }
    }
}

class GfxSurfaceOps : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = testsupport::windowedParameters(64, 64);
        Device* out = nullptr;
        ASSERT_EQ(system.createDevice(0, DEVTYPE_HAL, nullptr, 0, p, &out), OK);
        device.reset(static_cast<RecordingDevice*>(out));
    }
    Surface* surface(uint32_t w, uint32_t h, Format f) {
        Surface* s = nullptr;
        EXPECT_EQ(device->createOffscreenPlainSurface(w, h, f, POOL_SYSTEMMEM, &s), OK);
        return s;
    }
    // Opens and closes its own read lock, so callers need not hold one. Formats other than
    // FMT_R5G6B5 are taken to be 4 bytes a pixel; a test with another 16-bit format must extend
    // the choice of bpp.
    static uint32_t pixel(Surface* s, int x, int y) {
        LockedRect lr;
        s->lockRect(lr, nullptr, LOCK_READONLY);
        const uint32_t bpp = s->getDesc().format == FMT_R5G6B5 ? 2 : 4;
        const uint32_t v = toArgb(s->getDesc().format, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp);
        s->unlockRect();
        return v;
    }
    // Declared before device, so it is destroyed after it: the device does not outlive the system
    // that created it.
    RecordingSystem system;
    std::unique_ptr<RecordingDevice> device;
};

TEST_F(GfxSurfaceOps, PictureLandsTopLeftAndTheRestIsTransparentBlack) {
    Surface* s = surface(4, 4, FMT_A8R8G8B8);
    LockedRect lr;
    s->lockRect(lr, nullptr, 0);
    // Filled with a value other than zero, so that zeros beside the picture prove that the load
    // cleared them.
    std::memset(lr.bits, 0x77, size_t(lr.pitch) * 4);  // old contents
    s->unlockRect();
    const auto png =
        testsupport::makePng({0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000001}, 3, 2);
    ASSERT_EQ(loadSurfaceFromFileInMemory(s, png.data(), png.size()), OK);
    EXPECT_EQ(pixel(s, 0, 0), 0xFF112233u);
    EXPECT_EQ(pixel(s, 2, 1), 0xFF000001u);
    EXPECT_EQ(pixel(s, 3, 0), 0u);
    EXPECT_EQ(pixel(s, 0, 2), 0u);
    s->release();

    // Converted into a 16-bit surface.
    Surface* s16 = surface(4, 4, FMT_R5G6B5);
    ASSERT_EQ(loadSurfaceFromFileInMemory(s16, png.data(), png.size()), OK);
    // The expected value makes the same trip through 16 bits as the picture's second pixel. The
    // buffer is static because its address is used after the lambda has returned.
    EXPECT_EQ(pixel(s16, 1, 0), toArgb(FMT_R5G6B5, [] {
                  static uint8_t b[2];
                  fromArgb(FMT_R5G6B5, 0xFF445566, b);
                  return b;
              }()));
    s16->release();
}

TEST_F(GfxSurfaceOps, NewSurfacesAreZeroAndALargerPictureIsCutToTheSurface) {
    Surface* s = surface(2, 3, FMT_A8R8G8B8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(pixel(s, x, y), 0u);
    }
    // Three wide and two high into two wide and three high: the picture's
    // right column is cut off, its translucent pixels keep their alpha, and the
    // row below it is transparent black.
    const auto png =
        testsupport::makePng({0x80112233, 0xFF445566, 0xFF778899, 0x01AABBCC, 0xFFDDEEFF, 0xFF000001}, 3, 2);
    ASSERT_EQ(loadSurfaceFromFileInMemory(s, png.data(), png.size()), OK);
    EXPECT_EQ(pixel(s, 0, 0), 0x80112233u);
    EXPECT_EQ(pixel(s, 1, 0), 0xFF445566u);
    EXPECT_EQ(pixel(s, 0, 1), 0x01AABBCCu);
    EXPECT_EQ(pixel(s, 1, 1), 0xFFDDEEFFu);
    EXPECT_EQ(pixel(s, 0, 2), 0u);
    EXPECT_EQ(pixel(s, 1, 2), 0u);
    s->release();
}

TEST_F(GfxSurfaceOps, BoxFilterAveragesTheAreaEachPixelCovers) {
    // 10 x 5 source: left half black, right half white; into 2 x 1 and 4 x 2.
    Surface* src = surface(10, 5, FMT_X8R8G8B8);
    LockedRect lr;
    src->lockRect(lr, nullptr, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            static_cast<uint32_t*>(lr.bits)[y * lr.pitch / 4 + x] = x < 5 ? 0xFF000000 : 0xFFFFFFFF;
    src->unlockRect();

    Surface* two = surface(2, 1, FMT_X8R8G8B8);
    ASSERT_EQ(loadSurfaceFromSurface(two, nullptr, src, nullptr), OK);
    EXPECT_EQ(pixel(two, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(two, 1, 0), 0xFFFFFFFFu);

    // 10 -> 4: pixel 1 covers source 2.5..5 (black), pixel 2 covers 5..7.5 (white);
    // 10 -> 3: the middle pixel covers 3.33..6.67, half and half.
    Surface* three = surface(3, 1, FMT_X8R8G8B8);
    // The middle pixel takes 1.67 black and 1.67 white columns, so its mean is 127.5; the
    // tolerance of 1 allows rounding either way. Picking a single source column would give 0 or
    // 255.
    ASSERT_EQ(loadSurfaceFromSurface(three, nullptr, src, nullptr), OK);
    EXPECT_NEAR(int(pixel(three, 1, 0) & 255), 128, 1);

    // Into a sub-rectangle, leaving the rest alone.
    Surface* big = surface(8, 8, FMT_X8R8G8B8);
    // Two pixels wide and one high, right and bottom exclusive: pixel (2,2) takes the black half
    // of the source and (3,2) the white half.
    const Rect r{2, 2, 4, 3};
    ASSERT_EQ(loadSurfaceFromSurface(big, &r, src, nullptr), OK);
    EXPECT_EQ(pixel(big, 3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(big, 4, 2), 0xFF000000u);  // untouched (zero, read as X8)
    const Rect outside{6, 6, 9, 9};
    EXPECT_EQ(loadSurfaceFromSurface(big, &outside, src, nullptr), ERR_INVALIDCALL);
    for (Surface* s : {src, two, three, big}) s->release();
}

TEST_F(GfxSurfaceOps, SavedPngKeepsAlphaOnlyWhereTheFormatHasIt) {
    for (Format f : {FMT_A8R8G8B8, FMT_X8R8G8B8}) {
        Surface* s = surface(3, 2, f);
        LockedRect lr;
        s->lockRect(lr, nullptr, 0);
        // The same bits are written for both formats; the alpha byte 0x40 belongs to the pixel in
        // the first and is ignored in the second.
        static_cast<uint32_t*>(lr.bits)[0] = 0x40123456;
        s->unlockRect();
        std::vector<uint8_t> png;
        const Rect r{0, 0, 2, 1};
        ASSERT_EQ(saveSurfaceToPngMemory(s, &r, png), OK);
        DecodedImage img;
        ASSERT_EQ(decodePng(png.data(), png.size(), img, nullptr), OK);
        EXPECT_EQ(img.width, 2u);
        EXPECT_EQ(img.height, 1u);
        uint32_t got;
        std::memcpy(&got, img.data.data(), 4);
        EXPECT_EQ(got, f == FMT_A8R8G8B8 ? 0x40123456u : 0xFF123456u);
        s->release();
    }
}

TEST(GfxMatrix, OrthoAndLookAtPutLogicalPixelsOnTheScreen) {
    const Matrix view = matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0});
    const Matrix proj = matrixOrthoOffCenterLH(0, 1280, 720, 0, 0, 1000);
    // The view comes first and the projection second: vectors are multiplied from the left, so the
    // left matrix acts first.
    const Matrix vp = matrixMultiply(view, proj);
    // The top-left corner (0,0) maps to (-1,1) because the projection takes 720 as bottom and 0 as
    // top. Depth is the distance from the eye over the range: 50 / 1000 = 0.05.
    struct Case {
        float x, y, ndcX, ndcY;
    } cases[] = {{0, 0, -1, 1}, {1280, 720, 1, -1}, {640, 360, 0, 0}};
    for (const auto& c : cases) {
        const Vector4 v = transformPoint({c.x, c.y, 0}, vp);
        EXPECT_NEAR(v.x / v.w, c.ndcX, 1e-5);
        EXPECT_NEAR(v.y / v.w, c.ndcY, 1e-5);
        EXPECT_NEAR(v.z / v.w, 0.05, 1e-5);  // eye 50 in front, depth range 1000
    }
    const Vector4 t = transformPoint({1, 2, 3}, matrixTranslation(10, 20, 30));
    EXPECT_FLOAT_EQ(t.x, 11);
    EXPECT_FLOAT_EQ(t.z, 33);
}

}  // namespace
