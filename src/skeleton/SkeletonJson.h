#pragma once
// Reads skeleton data from the JSON skeleton format (2.x generation, with the
// later spellings of a few keys). Meshes, constraints and other kinds the
// runtime does not pose are read past: their attachments load as unsupported.
#include <memory>
#include <string>
#include <string_view>

namespace skel {

class Atlas;
struct SkeletonData;

class SkeletonJson {
public:
    // Region attachments take their pictures from the atlas (none: no pictures).
    explicit SkeletonJson(const Atlas* atlas) : m_atlas(atlas) {}

    // Null with getError() naming the file and what is wrong when the text is
    // not a skeleton this runtime can pose.
    std::unique_ptr<SkeletonData> read(std::string_view json, const std::string& fileName);
    const std::string& getError() const { return m_error; }

    float scale = 1;  // applied to lengths, positions and sizes

private:
    const Atlas* m_atlas;
    std::string m_error;
};

}  // namespace skel
