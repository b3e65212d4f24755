#pragma once
// What a slot shows. Only region attachments are drawn; every other kind of the
// file format is kept by name so that a drawer can report it.
#include <string>

namespace skel {

struct AtlasRegion;
struct Bone;

class Attachment {
public:
    enum class Kind { Region, Unsupported };

    Attachment(std::string name, Kind kind, std::string typeName)
        : name(std::move(name)), kind(kind), typeName(std::move(typeName)) {}
    virtual ~Attachment() = default;

    std::string name;
    Kind kind;
    std::string typeName;  // the file's "type" ("region", "mesh", ...)
};

// A picture from the atlas placed in its bone's space. Corners are numbered
// 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right in the attachment's own
// (y-up) space; offsets and uvs hold x, y pairs in that order.
class RegionAttachment : public Attachment {
public:
    enum Corner { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };

    explicit RegionAttachment(std::string name) : Attachment(std::move(name), Kind::Region, "region") {}

    // Takes the region's texture coordinates and trims; then computes the corners.
    void setRegion(const AtlasRegion& atlasRegion);
    void updateOffset();
    // The four corners in skeleton space plus the skeleton's position.
    void computeWorldVertices(float skeletonX, float skeletonY, const Bone& bone, float out[8]) const;

    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
    std::string path;
    const AtlasRegion* region = nullptr;
    float offset[8] = {};
    float uvs[8] = {};
};

}  // namespace skel
