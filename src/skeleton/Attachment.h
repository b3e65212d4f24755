#pragma once
// What a slot shows: region pictures, meshes (plain or weighted over several
// bones) and bounding boxes. Every other kind of the file format is kept by
// name so that a drawer can report it.
#include <string>
#include <vector>

namespace skel {

struct AtlasRegion;
struct Bone;
struct Slot;
class Skeleton;

class Attachment {
public:
    enum class Kind { Region, Mesh, BoundingBox, Unsupported };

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

// Points placed either in the slot's bone space (vertices: x, y pairs) or, when
// weighted, as a sum over bones: for each point its bone count n, then n
// entries of (bone index into bones, x, y in that bone's space into weights as
// x, y, weight). Deform keys hold the same layout as vertices (plain) or one
// x, y offset per weight entry (weighted).
class VertexAttachment : public Attachment {
public:
    using Attachment::Attachment;

    bool isWeighted() const { return !bones.empty(); }
    int getPointCount() const { return pointCount; }
    // How many numbers a deform key holds.
    int getDeformLength() const { return isWeighted() ? int(weights.size() / 3 * 2) : int(vertices.size()); }
    // The points in skeleton space plus the skeleton's position, x, y pairs;
    // the slot's deformed vertices when they belong to this attachment.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;

    std::vector<float> vertices;
    std::vector<int> bones;
    std::vector<float> weights;
    int pointCount = 0;
};

// A picture from the atlas stretched over triangles; uvs of 0 to 1 across the
// picture (regionUVs) become page coordinates (uvs) once the region is known.
class MeshAttachment : public VertexAttachment {
public:
    MeshAttachment(std::string name, std::string typeName)
        : VertexAttachment(std::move(name), Kind::Mesh, std::move(typeName)) {}

    void setRegion(const AtlasRegion& atlasRegion);

    std::string path;
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs, uvs;
    std::vector<unsigned short> triangles;
    std::vector<int> edges;
    int hullLength = 0;  // the first hullLength / 2 points are the outline
    float width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
};

// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), Kind::BoundingBox, "boundingbox") {}
};

}  // namespace skel
