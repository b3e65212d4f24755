#pragma once
// Reads skeleton data from the JSON skeleton format (2.x generation, with the
// later spellings of a few keys): bones, slots, IK constraints, skins with
// region, mesh, weighted mesh and bounding-box attachments, events and
// animations with bone, slot, IK, deform, event and draw-order keys. Features
// this runtime does not pose are read past and named once in getWarnings().
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Atlas;
struct SkeletonData;

class SkeletonJson {
public:
    // Beyond these a file is refused: no character needs them, and they keep a
    // damaged or hostile file from taking the memory and time it asks for.
    static constexpr int kMaxBones = 10000;
    static constexpr int kMaxSlots = 10000;
    static constexpr int kMaxIkConstraints = 1000;
    static constexpr int kMaxAttachments = 100000;
    static constexpr int kMaxKeys = 1000000;             // over every timeline of the file
    static constexpr int kMaxMeshPoints = 65535;         // triangles index points with 16 bits
    static constexpr int kMaxWeights = 1000000;          // weight entries of one attachment
    static constexpr long kMaxDeformNumbers = 20000000;  // deform key vertices over the file

    // Region attachments take their pictures from the atlas (none: no pictures).
    explicit SkeletonJson(const Atlas* atlas) : m_atlas(atlas) {}

    // Null with getError() naming the file and what is wrong when the text is
    // not a skeleton this runtime can pose.
    std::unique_ptr<SkeletonData> read(std::string_view json, const std::string& fileName);
    const std::string& getError() const { return m_error; }
    // What the last read file holds that is not posed or drawn, each named once
    // ("path constraints are not supported").
    const std::vector<std::string>& getWarnings() const { return m_warnings; }

    float scale = 1;  // applied to lengths, positions and sizes

private:
    const Atlas* m_atlas;
    std::string m_error;
    std::vector<std::string> m_warnings;
};

}  // namespace skel
