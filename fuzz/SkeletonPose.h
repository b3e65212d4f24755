#pragma once
// What the skeleton targets share: an atlas page loader that only records, and
// posing a skeleton read from data through every skin and animation as a
// character plays them.
#include <string>

#include "skeleton/Atlas.h"

namespace skel {
struct SkeletonData;
}

class RecordingPageLoader : public skel::AtlasTextureLoader {
public:
    void loadPage(skel::AtlasPage& page, const std::string& path) override;
    void unloadPage(skel::AtlasPage& page) override;
};

// Skins, then each animation (the first few) crossfaded from the last, advanced
// in frames, applied and placed: every region's corners and every mesh's and
// box's points are computed.
void poseEverything(const skel::SkeletonData& data);
