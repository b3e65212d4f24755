/*
 * Loads a skeleton from its JSON and atlas files and draws it as textured triangles. Construction
 * parses the atlas first, which registers the page pictures, and then the JSON, which is read
 * against that atlas. Drawing walks the slots in draw order and collects regions and meshes in one
 * shared batch, sent out whenever the page picture changes and once more at the end. The same pass
 * measures the extent of what it visits, so getBoundingBox answers for the last draw. Hit polygons
 * are worked out separately, straight from the slots.
 */
#include "kari/SpineSkeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FileManager.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "skeleton/SkeletonJson.h"

namespace spine {

namespace {

// Corners of a region (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
// of the picture) as they enter the batch's top-left, top-right, bottom-left,
// bottom-right; a flipped skeleton mirrors the picture.
constexpr int kCornerOrder[2][4] = {{3, 0, 2, 1}, {0, 3, 1, 2}};

std::string readSpriteFile(const std::string& name) {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    if (!g_fileManager.getBinary("sprite", name, bytes, size))
        g_message.fatal("_spUtil_readFile not found %s", name.c_str());
    // Built with an explicit size, so the data needs no terminator and may contain zero bytes.
    return std::string(bytes.get(), size);
}

// The atlas's folder: its name up to the last slash (either kind).
std::string directoryOf(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    // "a/b.atlas" gives "a", "/b.atlas" keeps "/" as the root, and a bare name gives an empty
    // folder.
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

uint32_t channel(float value) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Atlas pages become pictures of the sprite category in the image registry.
class Skeleton::PageLoader : public skel::AtlasTextureLoader {
public:
    explicit PageLoader(ImageLayer& images) : m_images(images) {}

    // Keeps the image number in the page, where drawing later finds it. The page takes the size of
    // the real texture, or stays as it was when there is none.
    void loadPage(skel::AtlasPage& page, const std::string& path) override {
        page.rendererObject = m_images.addImage(path, 0, 0, nullptr, IMAGE_CATEGORY_SPRITE);
        if (const TextureEntry* texture = m_images.getImageTexture(page.rendererObject)) {
            page.width = texture->textureWidth;
            page.height = texture->textureHeight;
        }
    }
    // Gives back the picture that loadPage registered.
    void unloadPage(skel::AtlasPage& page) override { m_images.removeImage(page.rendererObject, true); }

private:
    ImageLayer& m_images;
};

Skeleton::Skeleton(DirectGraphic& graphics, ImageLayer& images, const std::string& jsonFile,
                   const std::string& atlasFile, const std::string& pagePicture, float scale)
    : m_graphics(graphics), m_images(images), m_pageLoader(std::make_unique<PageLoader>(images)) {
    // A static setting shared by all skeletons: y grows downwards, as on the screen.
    skel::Bone::setYDown(true);
    setFlag(true);
    std::string error;
    m_atlas = skel::Atlas::parse(readSpriteFile(atlasFile), atlasFile, directoryOf(atlasFile), pagePicture,
                                 m_pageLoader.get(), error);
    if (!m_atlas) g_message.fatal("%s", error.c_str());
    skel::SkeletonJson json(m_atlas.get());
    // A scale of 0 counts as not given; used as it is, it would shrink the skeleton to a point.
    json.scale = scale == 0 ? 1.0f : scale;
    m_skeletonData = json.read(readSpriteFile(jsonFile), jsonFile);
    if (!m_skeletonData) g_message.fatal("%s", json.getError().c_str());
    // Warnings are only logged and the skeleton is still used; a failed read above is fatal.
    for (const std::string& warning : json.getWarnings())
        Logger::print(&g_mainLog, "skeleton %s: %s", jsonFile.c_str(), warning.c_str());
    m_skeleton = std::make_unique<skel::Skeleton>(*m_skeletonData);
    m_rootBone = m_skeleton->getRootBone();
}

// Defined here because PageLoader is complete only in this file, and deleting it through its
// unique_ptr needs the full type.
Skeleton::~Skeleton() = default;

// Only advances the skeleton's clock, scaled by timeScale; it does not move bones.
void Skeleton::update(float seconds) { m_skeleton->time += seconds * timeScale; }

// The first report of an attachment and text pair goes to g_message and repeats go to the log,
// since draw would otherwise raise the same message on each pass.
void Skeleton::report(const skel::Attachment* attachment, const char* box) {
    if (m_reported.insert({attachment, box}).second) g_message.info("%s", box);
    else
        Logger::print(&g_mainLog, "spine: slot attachment %s (%s): %s", attachment->name.c_str(),
                      attachment->typeName.c_str(), box);
}

void Skeleton::draw() {
    m_batch.reset();
    // -1 means no page is open yet.
    m_batchImage = -1;
    constexpr float kHuge = std::numeric_limits<float>::max();
    // The bounds start inside out, so the first vertex sets all four. If they are still inside out
    // after the loop, nothing was measured and the box becomes zero.
    m_minX = m_minY = kHuge;
    m_maxX = m_maxY = -kHuge;
    const skel::Skeleton& sk = *m_skeleton;
    for (const skel::Slot* slot : m_skeleton->getDrawOrder()) {
        const skel::Attachment* attachment = slot->attachment;
        if (!attachment || attachment->kind == skel::Attachment::Kind::BoundingBox) continue;
        if (attachment->kind == skel::Attachment::Kind::Unsupported) {
            report(attachment, "test3");
            continue;
        }
        // An additive slot is reported but still goes into the batch like the others.
        if (slot->data->additive) report(attachment, "test");
        // Packs alpha, red, green and blue from the top byte down, each the product of skeleton
        // and slot: alphas of 0.5 and 0.5 give 0.25, stored as 64.
        const uint32_t colour = channel(sk.a * slot->a) << 24 | channel(sk.r * slot->r) << 16 |
                                channel(sk.g * slot->g) << 8 | channel(sk.b * slot->b);
        if (attachment->kind == skel::Attachment::Kind::Region)
            drawRegion(*slot, static_cast<const skel::RegionAttachment&>(*attachment), colour);
        else drawMesh(*slot, static_cast<const skel::MeshAttachment&>(*attachment), colour);
    }
    // usePage flushes only on a change of page, so the last page's triangles are still waiting
    // here.
    if (m_batchImage != -1) flush();
    if (m_minX > m_maxX) {
        m_boundsX = m_boundsY = m_boundsWidth = m_boundsHeight = 0;
        return;
    }
    m_boundsX = m_minX, m_boundsY = m_minY, m_boundsWidth = m_maxX - m_minX, m_boundsHeight = m_maxY - m_minY;
}

void Skeleton::usePage(int image) {
    // The old batch must go out before the number changes, because flush takes its texture from
    // m_batchImage. Pages 3, 3, 5 cause one flush here and one at the end of draw.
    if (image != m_batchImage && m_batchImage != -1) flush();
    m_batchImage = image;
}

void Skeleton::grow(float x, float y) {
    m_minX = std::min(m_minX, x), m_maxX = std::max(m_maxX, x);
    m_minY = std::min(m_minY, y), m_maxY = std::max(m_maxY, y);
}

void Skeleton::drawRegion(const skel::Slot& slot, const skel::RegionAttachment& region, uint32_t colour) {
    const skel::Skeleton& sk = *m_skeleton;
    const int image = region.region ? region.region->page->rendererObject : -1;
    usePage(image);
    float world[8];
    region.computeWorldVertices(sk.x, sk.y, *slot.bone, world);
    const int* order = kCornerOrder[sk.flipX ? 1 : 0];
    gfx::ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const int c = order[i];
        // One corner index picks both position and texture coordinates, stored as x, y pairs:
        // corner 3 reads entries 6 and 7 of each.
        v[i] = {world[2 * c], world[2 * c + 1], 0, 1.0f, colour, region.uvs[2 * c], region.uvs[2 * c + 1]};
        grow(v[i].x, v[i].y);
    }
    // A page whose picture could not be loaded has nothing to draw with.
    if (image != -1) m_batch.addQuad(v[0], v[1], v[2], v[3]);
}

void Skeleton::drawMesh(const skel::Slot& slot, const skel::MeshAttachment& mesh, uint32_t colour) {
    const int image = mesh.region ? mesh.region->page->rendererObject : -1;
    usePage(image);
    // The buffer is a member reused from mesh to mesh; its contents are valid only until the next
    // mesh.
    m_worldVertices.resize(std::size_t(mesh.getPointCount()) * 2);
    mesh.computeWorldVertices(*m_skeleton, slot, m_worldVertices.data());
    for (std::size_t i = 0; i < m_worldVertices.size(); i += 2) grow(m_worldVertices[i], m_worldVertices[i + 1]);
    // Leaves after the bounds have grown, so a mesh without a picture still counts in the bounding
    // box.
    if (image == -1) return;
    const auto vertex = [&](unsigned short point) {
        const std::size_t p = std::size_t(point) * 2;
        return gfx::ScreenVertex{m_worldVertices[p], m_worldVertices[p + 1], 0, 1.0f, colour,
                                 mesh.uvs[p],        mesh.uvs[p + 1]};
    };
    // Three indices make a triangle and an incomplete rest is ignored: 7 indices give 2 triangles.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        m_batch.addTriangle(vertex(mesh.triangles[t]), vertex(mesh.triangles[t + 1]), vertex(mesh.triangles[t + 2]));
}

// Works from the current pose and does not depend on draw. Each polygon carries its slot and box
// names and its points as alternating x and y.
std::vector<Skeleton::BoundingPolygon> Skeleton::getBoundingPolygons() const {
    std::vector<BoundingPolygon> out;
    for (const skel::Slot& slot : m_skeleton->getSlots()) {
        const skel::Attachment* attachment = slot.attachment;
        if (!attachment || attachment->kind != skel::Attachment::Kind::BoundingBox) continue;
        const auto& box = static_cast<const skel::BoundingBoxAttachment&>(*attachment);
        // The point list gets its full size up front because computeWorldVertices writes into it
        // through a bare pointer.
        BoundingPolygon polygon{slot.data->name, box.name, std::vector<float>(std::size_t(box.getPointCount()) * 2)};
        box.computeWorldVertices(*m_skeleton, slot, polygon.points.data());
        out.push_back(std::move(polygon));
    }
    return out;
}

void Skeleton::flush() {
    // Culling is off while drawing because mirrored parts can turn their triangles the other way
    // round; it is set to CULL_CCW again afterwards.
    m_graphics.setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    if (m_batch.vertexCount > 0)
        m_graphics.drawTrianglesTex(m_batch.getVertices(), m_batch.vertexCount / 3,
                                    m_images.getImageTexture(m_batchImage));
    m_graphics.setRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    m_batch.reset();
}

// Before relying on this, call draw for the current pose; if that draw met no region or mesh, all
// four values are 0.
void Skeleton::getBoundingBox(float* x, float* y, float* width, float* height) const {
    *x = m_boundsX;
    *y = m_boundsY;
    *width = m_boundsWidth;
    *height = m_boundsHeight;
}

}  // namespace spine
