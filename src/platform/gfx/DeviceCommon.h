#pragma once
// What both devices share: system-memory surfaces, the state block with
// Direct3D's defaults, and the book-keeping of default-pool objects that must be
// released before a reset.
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gfx/Device.h"

namespace gfx {

// A surface whose pixels live in memory: system-memory plain surfaces, and the
// storage of every surface of the recording device.
class MemorySurface : public Surface {
public:
    MemorySurface(uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage, ResourceType type,
                  bool ownedByCaller);
    void release() override;
    SurfaceDesc getDesc() const override { return m_desc; }
    Result lockRect(LockedRect& out, const Rect* area, uint32_t flags) override;
    Result unlockRect() override;

    uint8_t* data() { return m_pixels.get(); }
    const uint8_t* data() const { return m_pixels.get(); }
    uint32_t pitch() const { return m_pitch; }
    void setOwnedByCaller(bool owned) { m_ownedByCaller = owned; }

private:
    SurfaceDesc m_desc;
    uint32_t m_pitch;
    // calloc'd: a large surface takes zeroed pages from the system and touches
    // none of them until it is drawn on.
    std::unique_ptr<uint8_t, void (*)(void*)> m_pixels{nullptr, std::free};
    bool m_locked = false;
    bool m_ownedByCaller;
};

// Validates a lock rectangle against a surface; compressed formats need block
// aligned rectangles. Returns the byte offset of the rectangle in the storage.
Result lockOffset(const SurfaceDesc& desc, uint32_t pitch, const Rect* area, size_t& offset);

// The device state that Direct3D keeps and resets to defaults.
struct StateBlock {
    std::array<uint32_t, RENDER_STATE_COUNT> render{};
    std::array<std::array<uint32_t, STAGE_STATE_COUNT>, STAGE_COUNT> stage{};
    std::array<std::array<uint32_t, SAMPLER_STATE_COUNT>, SAMPLER_COUNT> sampler{};
    Matrix world, view, projection;
    uint32_t fvf = 0;
    Viewport viewport;

    // Direct3D's defaults; `autoDepth` says whether depth testing starts on.
    void setDefaults(bool autoDepth);
    // The matrix of a transform slot, or null for a slot that does not exist.
    Matrix* transform(TransformType t);
    const Matrix* transform(TransformType t) const { return const_cast<StateBlock*>(this)->transform(t); }
    static bool validRenderState(uint32_t state) { return state < RENDER_STATE_COUNT; }
};

Matrix identityMatrix();

// Checks the surfaces and rectangles of a stretchRect as both devices take them:
// uncompressed render targets (the pixels are converted between formats), non-empty rectangles inside their surfaces
// (null: the whole surface), a point or linear filter. Fills in the two rectangles.
Result checkStretch(const SurfaceDesc& source, const Rect* sourceRect, const SurfaceDesc& dest, const Rect* destRect,
                    TextureFilter filter, Rect& from, Rect& to);

// Counts the default-pool objects alive on a device: a reset is refused while any
// exists, as the device this replaces refuses it.
class DefaultPoolCounter {
public:
    void add() { ++m_count; }
    void remove() { --m_count; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

}  // namespace gfx
