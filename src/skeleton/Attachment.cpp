/*
 * Turns attachments into points in skeleton space and into page texture coordinates. setRegion
 * keeps a pointer to the atlas region, which must outlive the attachment's use of it, and maps the
 * picture's corners or points onto the page. For region pictures it also refreshes the corner
 * offsets, which computeWorldVertices then only multiplies by the bone's matrix. The bones' world
 * transforms must be up to date before vertices are asked for.
 */
#include "skeleton/Attachment.h"

#include <cmath>
#include <numbers>

#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"

namespace skel {

void RegionAttachment::setRegion(const AtlasRegion& atlasRegion) {
    region = &atlasRegion;
    const float u = atlasRegion.u, v = atlasRegion.v, u2 = atlasRegion.u2, v2 = atlasRegion.v2;
    // The page's v grows downwards; a rotated picture lies a quarter turn
    // counter-clockwise, so its top edge runs up the left side of the packed area.
    const float plain[8] = {u, v2, u, v, u2, v, u2, v2};
    const float turned[8] = {u2, v2, u, v2, u, v, u2, v};
    const float* src = atlasRegion.rotate ? turned : plain;
    for (int i = 0; i < 8; ++i) uvs[i] = src[i];
    updateOffset();
}

// Rerun this after changing position, size, scale or rotation, since the corners are cached. With
// width 100, scaleX 1, an original width of 50, offsetX 5 and a packed width of 40, the region
// scale is 2, so x runs from -50 + 10 = -40 to -40 + 80 = 40.
void RegionAttachment::updateOffset() {
    float regionScaleX = scaleX, regionScaleY = scaleY;
    float offsetX = 0, offsetY = 0, packedWidth = width, packedHeight = height;
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        regionScaleX = width / float(region->originalWidth) * scaleX;
        regionScaleY = height / float(region->originalHeight) * scaleY;
        offsetX = float(region->offsetX);
        offsetY = float(region->offsetY);
        packedWidth = float(region->width);
        packedHeight = float(region->height);
    } else {
        // Without an original size there is no trim to place, so the full size is used. The
        // attachment's scale goes into the packed size here, and the region scale of 1 keeps it
        // from being applied twice.
        regionScaleX = regionScaleY = 1;
        packedWidth = width * scaleX;
        packedHeight = height * scaleY;
    }
    const float localX = -width / 2 * scaleX + offsetX * regionScaleX;
    const float localY = -height / 2 * scaleY + offsetY * regionScaleY;
    const float localX2 = localX + packedWidth * (region ? regionScaleX : 1);
    const float localY2 = localY + packedHeight * (region ? regionScaleY : 1);
    const float radians = rotation * std::numbers::pi_v<float> / 180;
    const float c = std::cos(radians), s = std::sin(radians);
    const float xs[4] = {localX, localX, localX2, localX2};
    const float ys[4] = {localY, localY2, localY2, localY};
    // Rotation turns the corners about the attachment's own origin, so x and y must be added after
    // it.
    for (int i = 0; i < 4; ++i) {
        offset[2 * i] = xs[i] * c - ys[i] * s + x;
        offset[2 * i + 1] = xs[i] * s + ys[i] * c + y;
    }
}

void RegionAttachment::computeWorldVertices(float skeletonX, float skeletonY, const Bone& bone, float out[8]) const {
    const float bx = skeletonX + bone.worldX, by = skeletonY + bone.worldY;
    for (int i = 0; i < 4; ++i) {
        const float ox = offset[2 * i], oy = offset[2 * i + 1];
        out[2 * i] = ox * bone.a + oy * bone.b + bx;
        out[2 * i + 1] = ox * bone.c + oy * bone.d + by;
    }
}

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const {
    // Deformed vertices count only while the slot shows this very attachment and their length
    // matches; otherwise the setup vertices are used, which keeps the indexing below in bounds.
    const bool deformed = slot.attachment == this && int(slot.deform.size()) == getDeformLength();
    const float* deform = deformed ? slot.deform.data() : nullptr;
    if (!isWeighted()) {
        const Bone& bone = *slot.bone;
        const float* v = deform ? deform : vertices.data();
        const float bx = skeleton.x + bone.worldX, by = skeleton.y + bone.worldY;
        for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
            out[i] = v[i] * bone.a + v[i + 1] * bone.b + bx;
            out[i + 1] = v[i] * bone.c + v[i + 1] * bone.d + by;
        }
        return;
    }
    const std::vector<Bone>& skeletonBones = skeleton.getBones();
    std::size_t b = 0, w = 0;
    // Both cursors run on across points. With bones {2, 0, 3, 1, 4}, point 0 blends bones 0 and 3
    // from weights 0 to 5, and point 1 uses bone 4 with weights 6 to 8.
    for (int point = 0; point < pointCount; ++point) {
        float wx = 0, wy = 0;
        const int count = bones[b++];
        for (int i = 0; i < count; ++i, ++b, w += 3) {
            const Bone& bone = skeletonBones[std::size_t(bones[b])];
            float x = weights[w], y = weights[w + 1];
            // Weights hold three numbers per entry and deform two, so the entry at w = 6 reads its
            // offset from deform[4] and deform[5]. The offset is in that bone's space and must be
            // added before the transform.
            if (deform) x += deform[w / 3 * 2], y += deform[w / 3 * 2 + 1];
            const float weight = weights[w + 2];
            wx += (x * bone.a + y * bone.b + bone.worldX) * weight;
            wy += (x * bone.c + y * bone.d + bone.worldY) * weight;
        }
        // The skeleton's position is added once, outside the weighted sum, so the weights don't
        // scale it.
        out[2 * point] = wx + skeleton.x;
        out[2 * point + 1] = wy + skeleton.y;
    }
}

void MeshAttachment::setRegion(const AtlasRegion& atlasRegion) {
    region = &atlasRegion;
    const float u = atlasRegion.u, v = atlasRegion.v;
    const float width = atlasRegion.u2 - u, height = atlasRegion.v2 - v;
    // regionUVs stays untouched, so another region can be set later.
    uvs.resize(regionUVs.size());
    // A turned picture: its x runs up the packed area, its y from left to right.
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (atlasRegion.rotate) {
            // The picture's top-left (0, 0) lands at (u, v + height), and its top-right (1, 0) at
            // (u, v).
            uvs[i] = u + regionUVs[i + 1] * width;
            uvs[i + 1] = v + height - regionUVs[i] * height;
        } else {
            uvs[i] = u + regionUVs[i] * width;
            uvs[i + 1] = v + regionUVs[i + 1] * height;
        }
    }
}

}  // namespace skel
