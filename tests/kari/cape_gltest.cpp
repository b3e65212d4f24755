// Sora's cape (a mesh with deform keys) and IK-planted front foot, drawn
// through OpenGL at three times of her walk from the demo's own files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/FileManager.h"
#include "kari/SpineSkeletonAnimation.h"
#include "platform/gfx/Image.h"
#include "support/media/graphics_env.h"

namespace {

using testsupport::GraphicsEnv;

constexpr int kW = 1280;
constexpr float kX = 640, kY = 500;  // where the skeleton stands

uint32_t at(const std::vector<uint32_t>& frame, float x, float y) {
    return frame[std::size_t(std::lround(y)) * kW + std::size_t(std::lround(x))] & 0xFFFFFF;
}

int slotNamed(skel::Skeleton& s, const std::string& name) {
    const int slot = s.getData().findSlot(name);
    EXPECT_GE(slot, 0) << name;
    return slot;
}

TEST(CapeGl, TheCapeSwaysAndTheFrontFootStaysOnItsTarget) {
    GraphicsEnv env("", GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    g_fileManager.addCategory("sprite", std::string(MIREVA_SOURCE_DIR) + "/content/sprite", false, true, false);
    spine::SkeletonAnimation sora(env.graphics(), env.layer(), "spine/sora.json", "spine/sora.atlas", "", 1.0f);
    skel::Skeleton& sk = sora.getSkeleton();
    sk.x = kX;
    sk.y = kY;
    sora.setAnimation("walk");
    const skel::Slot& cape = sk.getSlots()[std::size_t(slotNamed(sk, "cape"))];
    ASSERT_TRUE(cape.attachment);
    ASSERT_EQ(cape.attachment->kind, skel::Attachment::Kind::Mesh);
    const auto& mesh = static_cast<const skel::MeshAttachment&>(*cape.attachment);
    const skel::Bone& shin = sk.getBones()[std::size_t(sk.getData().findBone("shin_f"))];
    const skel::Bone& foot = sk.getBones()[std::size_t(sk.getData().findBone("foot_f"))];

    std::vector<std::vector<uint32_t>> frames;
    std::vector<float> swayX;
    float previous = 0;
    for (const float time : {0.0f, 0.3f, 0.6f}) {
        sora.update(time - previous);
        previous = time;
        env.graphics().startDrawTexture();
        env.graphics().clear();
        sora.draw();
        frames.push_back(env.readFrame());
        env.graphics().endDrawTexture();

        // The front foot (the shin's end) reaches the target: on the ground at
        // 0 s, lifted 8 at 0.6 s.
        const float tipX = shin.a * shin.data->length + shin.worldX, tipY = shin.c * shin.data->length + shin.worldY;
        EXPECT_NEAR(tipX, foot.worldX, 0.01f) << time;
        EXPECT_NEAR(tipY, foot.worldY, 0.01f) << time;
        if (time != 0.3f) EXPECT_NEAR(foot.worldY, time == 0.6f ? -8.0f : 0.0f, 1e-3f) << time;

        // The cape is keyed: its points are not where the setup puts them.
        ASSERT_EQ(cape.deform.size(), mesh.vertices.size()) << time;
        std::vector<float> points(mesh.vertices.size());
        mesh.computeWorldVertices(sk, cape, points.data());
        swayX.push_back(points[6]);  // the back corner at the hem
        // The middle of its lower part shows the cape's blue.
        const float cx = (points[4] + points[6] + points[8]) / 3, cy = (points[5] + points[7] + points[9]) / 3;
        const uint32_t pixel = at(frames.back(), cx, cy);
        const int r = int(pixel >> 16 & 0xFF), b = int(pixel & 0xFF);
        EXPECT_GT(b, r + 20) << time << " pixel " << std::hex << pixel;
    }
    // The hem sways from key to key: three different places.
    EXPECT_GT(std::fabs(swayX[0] - swayX[1]), 0.5f);
    EXPECT_GT(std::fabs(swayX[1] - swayX[2]), 0.5f);
    // Each frame differs from the one before where the cape and the legs are.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        int changed = 0;
        for (int y = int(kY) - 120; y < int(kY) + 10; ++y)
            for (int x = int(kX) - 60; x < int(kX) + 60; ++x) changed += at(frames[i], x, y) != at(frames[i - 1], x, y);
        EXPECT_GT(changed, 100) << i;
    }
    // The three poses side by side, kept beside the test for a look.
    std::vector<uint32_t> strip(std::size_t(kW) * 720, 0xFF000000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (int y = 300; y < 560; ++y)
            for (int x = 0; x < 200; ++x)
                strip[std::size_t(y) * kW + i * 200 + x] = frames[i][std::size_t(y) * kW + 540 + x];
    std::vector<uint8_t> png;
    gfx::encodePng(strip.data(), kW, 720, kW, false, png);
    env.writeFile("capture", "cape.png", png);
    std::filesystem::copy_file(env.folder("capture") / "cape.png", "cape.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
