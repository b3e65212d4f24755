/*
 * Runs the arithmetic behind a character's movement without drawing it. poseEverything() builds a
 * skeleton and an animation state for one call, advances them in fixed steps and passes each pose
 * to placeRegions(), which computes the vertices and discards them. The page loader needs no
 * graphics device: it only marks atlas pages as loaded and makes sure they have a size.
 */
#include "SkeletonPose.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/Attachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

namespace {
// Bounds the time one input takes: a file may hold any number of animations.
constexpr std::size_t kAnimations = 8;
// Six steps of 0.1 s play about 0.6 s of each animation, so a 0.2 s crossfade ends about a third
// of the way in and the rest runs unmixed.
constexpr int kFrames = 6;
constexpr float kFrameSeconds = 0.1f;
constexpr float kMixSeconds = 0.2f;

void placeRegions(skel::Skeleton& skeleton) {
    // Vertices depend on the bones' world transforms, so these are brought up to date with the
    // latest pose first.
    skeleton.updateWorldTransform();
    std::vector<float> points;
    for (const skel::Slot* slot : skeleton.getDrawOrder()) {
        if (!slot || !slot->attachment) continue;
        const skel::Attachment::Kind kind = slot->attachment->kind;
        if (kind == skel::Attachment::Kind::Region) {
            float corners[8];
            static_cast<const skel::RegionAttachment&>(*slot->attachment)
                .computeWorldVertices(skeleton.x, skeleton.y, *slot->bone, corners);
        } else if (kind == skel::Attachment::Kind::Mesh || kind == skel::Attachment::Kind::BoundingBox) {
            const auto& vertices = static_cast<const skel::VertexAttachment&>(*slot->attachment);
            // Two floats for each point: a mesh of 5 points needs 10. The vector is shared by the
            // slots, so its storage is reused.
            points.assign(std::size_t(vertices.getPointCount()) * 2, 0.0f);
            vertices.computeWorldVertices(skeleton, *slot, points.data());
        }
    }
}
}  // namespace

void RecordingPageLoader::loadPage(skel::AtlasPage& page, const std::string&) {
    page.rendererObject = 1;
    // A positive size is kept and anything else becomes 64: a page of 0 x 128 ends up as 64 x 128.
    if (page.width <= 0) page.width = 64;
    if (page.height <= 0) page.height = 64;
}

void RecordingPageLoader::unloadPage(skel::AtlasPage& page) { page.rendererObject = -1; }

void poseEverything(const skel::SkeletonData& data) {
    skel::Skeleton skeleton(data);
    skeleton.x = 640;
    skeleton.y = 600;
    for (const auto& skin : data.skins) {
        if (skin) skeleton.setSkin(skin->name);
    }
    skeleton.setToSetupPose();
    placeRegions(skeleton);

    skel::AnimationStateData mixes(data);
    mixes.defaultMix = kMixSeconds;
    skel::AnimationState state(mixes);
    int heard = 0;
    state.listener = [&heard](skel::AnimationState&, int, skel::EventType, const skel::Event*, int) { ++heard; };
    const std::size_t count = std::min(data.animations.size(), kAnimations);
    for (std::size_t i = 0; i < count; ++i) {
        // Each animation goes on track 0, replacing the last, so the default mix applies between
        // them. Even positions loop and odd ones play once, which covers both ways of reaching the
        // end.
        state.setAnimation(0, data.animations[i].get(), i % 2 == 0);
        for (int frame = 0; frame < kFrames; ++frame) {
            state.update(kFrameSeconds);
            state.apply(skeleton);
            placeRegions(skeleton);
        }
    }
    // Done while heard still exists: the listener refers to it, and locals are destroyed in
    // reverse order, heard before state.
    state.clearTracks();
}
