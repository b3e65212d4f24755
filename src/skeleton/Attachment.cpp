#include "skeleton/Attachment.h"

#include <cmath>
#include <numbers>

#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"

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

}  // namespace skel
