// DirectGraphic: making and releasing it, and the shadowed device states.
#include "graphics/DirectGraphic.h"

#include <algorithm>

#include "core/ConfigKeys.h"
#include "core/FatalError.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/D3DFont.h"
#include "platform/gfx/GlDevice.h"

DirectGraphic* g_directGraphic = nullptr;

using namespace gfx;

namespace {

// Falls back to the key's default when no configuration is loaded.
int config(const cfg::IntKey& key) { return g_config ? g_config->getInt(key) : key.defaultValue; }

// -1 wouldn't do for render states: 0xFFFFFFFF is a legitimate value there, for instance as a
// stencil mask, and is stored in the shadow as -1.
constexpr int kUnsetState = -9999;
constexpr int kUnsetSampler = -1;

// The render states the device defines between 7 and 209 (103 of them).
constexpr uint16_t kRenderStates[] = {
    7,   8,   9,   14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,  28,  29,  34,  35,  36,  37,  38,
    48,  52,  53,  54,  55,  56,  57,  58,  59,  60,  128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139,
    140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165,
    166, 167, 168, 170, 171, 172, 173, 174, 175, 176, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    189, 190, 191, 192, 193, 194, 195, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
// Catches an entry lost or added by accident, as restoreRenderState restores only the states
// listed.
static_assert(sizeof kRenderStates / sizeof kRenderStates[0] == 103);

// The numbers have gaps because Direct3D 9 defines no stage states 12 to 21, 25 or 29 to 31.
constexpr uint8_t kStageStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32};

}  // namespace

DirectGraphic::DirectGraphic() : m_system(createGlSystem()) { construct(); }

DirectGraphic::DirectGraphic(std::unique_ptr<System> system) : m_system(std::move(system)) { construct(); }

// Shared by both constructors. It reads the settings and checks the adapter and desktop format,
// but makes no device; release returns early as long as there is none.
void DirectGraphic::construct() {
    if (!m_system) {
        g_message.info("DirectX9がインストールされていません 2");
        std::exit(1);
    }
    m_fitMode = config(cfg::windowFitMode);
    Logger::print(&g_mainLog, "DirectGraphic::DirectGraphic fitMode:%d", m_fitMode);
    m_color32 = config(cfg::window32BitColor) == 1;

    // A negative setting is raised to 0 before the unsigned cast, which would otherwise turn -1
    // into a huge adapter number. An adapter that reports no display mode is replaced by adapter
    // 0, and only a failure there is fatal.
    m_adapter = uint32_t(std::max(0, config(cfg::windowAdapter)));
    if (failed(m_system->getAdapterDisplayMode(m_adapter, m_desktop))) {
        m_adapter = 0;
        if (failed(m_system->getAdapterDisplayMode(m_adapter, m_desktop))) fatalError("DirectX", 30);
    }
    // With every entry unset, the first call of a setter reaches the device whatever value it
    // carries.
    std::fill(std::begin(m_renderStateShadow), std::end(m_renderStateShadow), kUnsetState);
    for (auto& s : m_samplerShadow) std::fill(std::begin(s), std::end(s), kUnsetSampler);
    for (auto& s : m_stageShadow) std::fill(std::begin(s), std::end(s), kUnsetState);
    m_thumbnail.assign(kThumbnailBufferSize, 0);

    // The desktop must be 32-bit with X8R8G8B8 modes or 16-bit with R5G6B5 modes; other depths,
    // such as 24 or 8, are fatal.
    const int bits = m_system->getDesktopBitsPerPixel(m_adapter);
    if (bits == 32) {
        if (m_system->getAdapterModeCount(m_adapter, FMT_X8R8G8B8) == 0) fatalError("DirectX", 170);
    } else if (bits == 16) {
        if (m_system->getAdapterModeCount(m_adapter, FMT_R5G6B5) == 0) fatalError("DirectX", 171);
    } else {
        fatalError("DirectX", 172);
    }
}

DirectGraphic::~DirectGraphic() {
    debugOutput("DirectGraphic destruct start\n");
    // The device and its resources go before the system object; after an earlier explicit release
    // this call does nothing.
    release();
    m_system.reset();
    debugOutput("DirectGraphic destruct end\n");
}

// Brings the device back to the shadowed values. It writes to the device directly, because
// setRenderState would see the shadow already holding the value and return without a call.
void DirectGraphic::restoreRenderState() {
    for (uint16_t s : kRenderStates) {
        // States never set through this class are left as the device has them.
        if (m_renderStateShadow[s] == kUnsetState) continue;
        uint32_t value = 0;
        const Result r = m_device->getRenderState(RenderState(s), &value);
        if (failed(r) || value != uint32_t(m_renderStateShadow[s])) {
            m_device->setRenderState(RenderState(s), uint32_t(m_renderStateShadow[s]));
            Logger::print(&g_mainLog, "restoreRenderState type:%d value:%d", int(s), m_renderStateShadow[s]);
        }
    }
}

// Works like restoreRenderState, stage by stage: reads each known state back and writes it only
// where it differs or can't be read.
void DirectGraphic::restoreTextureStageState() {
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        for (uint8_t t : kStageStates) {
            if (m_stageShadow[stage][t] == kUnsetState) continue;
            uint32_t value = 0;
            const Result r = m_device->getTextureStageState(stage, TextureStageState(t), &value);
            if (failed(r) || value != uint32_t(m_stageShadow[stage][t]))
                m_device->setTextureStageState(stage, TextureStageState(t), uint32_t(m_stageShadow[stage][t]));
        }
    }
}

// Unlike the other two, this writes the known values without reading the device first. Sampler
// state types run from 1 to 13, so index 0 isn't visited.
void DirectGraphic::restoreSamplerState() {
    for (uint32_t s = 0; s < SAMPLER_COUNT; ++s)
        for (uint32_t t = 1; t <= 13; ++t)
            if (m_samplerShadow[s][t] != kUnsetSampler)
                m_device->setSamplerState(s, SamplerState(t), uint32_t(m_samplerShadow[s][t]));
}

void DirectGraphic::setRenderState(RenderState state, uint32_t value) {
    // The range test comes first because it guards the array index. An unknown state is ignored
    // without a message, and a repeated value costs no device call.
    if (state >= RENDER_STATE_COUNT || m_renderStateShadow[state] == int(value)) return;
    m_device->setRenderState(state, value);
    m_renderStateShadow[state] = int(value);
    // The frame's depth surface is made only once the states call for it. The test follows the
    // shadow update so that it can take the new value into account.
    if (!m_frameDepth && depthMatters()) makeFrameDepth();
}

void DirectGraphic::setSamplerState(uint32_t sampler, SamplerState type, uint32_t value) {
    if (sampler >= SAMPLER_COUNT || type >= SAMPLER_STATE_COUNT || m_samplerShadow[sampler][type] == int(value)) return;
    m_device->setSamplerState(sampler, type, value);
    m_samplerShadow[sampler][type] = int(value);
}

void DirectGraphic::setTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
    if (stage >= STAGE_COUNT || type >= STAGE_STATE_COUNT || m_stageShadow[stage][type] == int(value)) return;
    m_device->setTextureStageState(stage, type, value);
    m_stageShadow[stage][type] = int(value);
}

void DirectGraphic::setTexture(Texture* texture) {
    // Compared by address alone, and no reference is taken here. A texture should be unbound
    // before it is destroyed, or a new one at the same address would pass for the bound one.
    if (texture == m_boundTexture) return;
    if (failed(m_device->setTexture(0, texture))) fatalError("DirectX", 67);
    m_boundTexture = texture;
}

// Tears down in order: bindings are cleared before the resources behind them go, and the device
// goes last. The early return makes a second call harmless.
void DirectGraphic::release() {
    if (!m_device) return;
    clear();
    m_device->setDepthStencilSurface(nullptr);
    if (m_frameDepth) m_frameDepth->release();
    m_frameDepth = nullptr;
    if (m_effect) m_effect->release();
    m_effect = nullptr;
    if (m_storedScreen) m_storedScreen->release();
    m_storedScreen = nullptr;
    // Unbinds through the shadowing setter before the textures below are released, so the device
    // no longer refers to them.
    setTexture(nullptr);
    m_device->setStreamSource(0, nullptr, 0, 0);
    for (auto& [id, entry] : m_textures) {
        if (entry->texture) entry->texture->release();
        delete entry;
    }
    m_textures.clear();
    // Only the pointer is dropped; no release is made for it here.
    m_frameTarget = nullptr;
    // Fonts go before the text texture, since a font destroyed in the middle of drawing still
    // unlocks its surface, which may be a level of that texture.
    m_fonts.clear();
    releaseEntry(m_textTexture);
    m_textTexture = nullptr;
    for (auto& [id, vb] : m_vertexBuffers)
        if (vb) vb->release();
    m_vertexBuffers.clear();
    m_dynamicBuffers.clear();
    m_device->evictManagedResources();
    delete m_device;
    m_device = nullptr;
    m_boundTexture = nullptr;
    // A device made later starts with its own defaults; stale shadow values would make the setters
    // skip calls it needs.
    std::fill(std::begin(m_renderStateShadow), std::end(m_renderStateShadow), kUnsetState);
    for (auto& s : m_samplerShadow) std::fill(std::begin(s), std::end(s), kUnsetSampler);
    for (auto& s : m_stageShadow) std::fill(std::begin(s), std::end(s), kUnsetState);
}
