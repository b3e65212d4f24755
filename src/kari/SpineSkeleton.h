#pragma once
// One skeleton of the sprite category with its atlas, drawn as batched
// triangles (region quads and mesh triangles alike): one draw call for every
// run of slots on the same atlas page.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/VertexDraw.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

class DirectGraphic;
class ImageLayer;

namespace spine {

class Skeleton {
public:
    // A bounding-box attachment as its slot shows it now, in screen pixels.
    struct BoundingPolygon {
        std::string slot, attachment;
        std::vector<float> points;  // x, y pairs
    };

    // Reads jsonFile and atlasFile from the sprite category; every atlas page
    // shows pagePicture instead of its own when that is not empty. A file that
    // cannot be read or parsed ends the program with a message naming it.
    Skeleton(DirectGraphic& graphics, ImageLayer& images, const std::string& jsonFile, const std::string& atlasFile,
             const std::string& pagePicture, float scale);
    virtual ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    virtual void update(float seconds);
    virtual void draw();
    // The screen rectangle of the last draw; an empty box at (0, 0) when it placed nothing.
    virtual void getBoundingBox(float* x, float* y, float* width, float* height) const;
    // Every bounding box the slots show in the current pose (hit tests).
    std::vector<BoundingPolygon> getBoundingPolygons() const;
    virtual void setFlag(bool value) { m_flag = value; }
    virtual bool getFlag() const { return m_flag; }

    skel::Skeleton& getSkeleton() { return *m_skeleton; }
    const skel::SkeletonData& getSkeletonData() const { return *m_skeletonData; }
    skel::Bone* getRootBone() { return m_rootBone; }
    const Vertex2DDraw& getBatch() const { return m_batch; }

    float timeScale = 1.0f;

protected:
    DirectGraphic& m_graphics;

private:
    class PageLoader;

    void flush();
    // Flushes the batch when it holds another page's triangles.
    void usePage(int image);
    void drawRegion(const skel::Slot& slot, const skel::RegionAttachment& region, uint32_t colour);
    void drawMesh(const skel::Slot& slot, const skel::MeshAttachment& mesh, uint32_t colour);
    void grow(float x, float y);
    // The information box for a slot the batch cannot draw as it should, once a
    // skeleton and attachment; later frames only log it.
    void report(const skel::Attachment* attachment, const char* box);

    ImageLayer& m_images;
    std::unique_ptr<PageLoader> m_pageLoader;
    // Declared before the skeleton, which points into them and goes first.
    std::unique_ptr<skel::Atlas> m_atlas;
    std::unique_ptr<skel::SkeletonData> m_skeletonData;
    std::unique_ptr<skel::Skeleton> m_skeleton;
    skel::Bone* m_rootBone = nullptr;
    bool m_flag = false;
    bool m_ownsSkeletonData = true;
    Vertex2DDraw m_batch;
    int m_batchImage = -1;
    float m_boundsX = 0, m_boundsY = 0, m_boundsWidth = 0, m_boundsHeight = 0;
    float m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;  // of the draw under way
    std::vector<float> m_worldVertices;                    // a mesh's points, reused from slot to slot
    std::set<std::pair<const skel::Attachment*, std::string>> m_reported;
};

}  // namespace spine
