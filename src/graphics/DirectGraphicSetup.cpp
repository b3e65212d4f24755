// DirectGraphic set-up: adapter, formats, fit mode, the device and its resets.
#include "graphics/DirectGraphic.h"

#include <algorithm>

#include "core/ConfigKeys.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/D3DFont.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Matrix.h"

using namespace gfx;

namespace {

// Brings the renderer up and rebuilds it when the device has to be reset. init picks a back buffer
// format, lets setupFitMode choose the full-screen mode and picture position, fills the present
// parameters, creates the device and sets its first state. reset repeats the size, parameter and
// transform steps on the existing device, with releaseDefaultPool before and
// recreateDynamicBuffers after. Both end in initDrawEffect, which makes the frame target, its
// optional depth buffer and the effect. Settings are read through one helper that uses a key's
// default value while no configuration exists.
int config(const cfg::IntKey& key) { return g_config ? g_config->getInt(key) : key.defaultValue; }

}  // namespace

// Looks for a display mode of exactly this size and returns the format that offers it. The 32-bit
// format is searched to the end before the 16-bit one, which is the sole candidate when m_color32
// is false. FMT_UNKNOWN means no mode matched, and init then tries other sources.
Format DirectGraphic::chooseBackBufferFormat(int width, int height) {
    const Format lists32[] = {FMT_X8R8G8B8, FMT_R5G6B5};
    const Format lists16[] = {FMT_R5G6B5};
    const Format* lists = m_color32 ? lists32 : lists16;
    const int count = m_color32 ? 2 : 1;
    for (int l = 0; l < count; ++l) {
        const uint32_t n = m_system->getAdapterModeCount(m_adapter, lists[l]);
        for (uint32_t i = 0; i < n; ++i) {
            DisplayMode m;
            if (succeeded(m_system->enumAdapterModes(m_adapter, lists[l], i, m)) && int(m.width) == width &&
                int(m.height) == height) {
                return lists[l];
            }
        }
    }
    return FMT_UNKNOWN;
}

// Chooses the full-screen size, then where the picture lies on it. The results feed parameter, for
// the back buffer, and composeRect, for the quad, so it has to run before both.
void DirectGraphic::setupFitMode() {
    DisplayMode desk;
    m_system->getAdapterDisplayMode(m_adapter, desk);
    // At least 1, so a desktop size of 0 cannot cause a division by zero below.
    const uint32_t dw = std::max(1u, desk.width), dh = std::max(1u, desk.height);
    // The aspect in whole hundredths, cut off: 1920x1080 gives 177, and so does 1366x768 (177.86),
    // so the search treats the two shapes as equal.
    const uint32_t aspect = dw * 100 / dh;
    m_fullWidth = 999999;
    m_fullHeight = 9999999;
    m_pictureX = m_pictureY = 0;

    uint32_t ww = uint32_t(std::max(0, config(cfg::windowFullWidth)));
    uint32_t wh = uint32_t(std::max(0, config(cfg::windowFullHeight)));
    if (ww == 0) ww = dw, wh = dh;
    m_fitMode = config(cfg::windowFitMode);
    // Except in mode 3, the width follows from the wanted height and the desktop's aspect: height
    // 720 on a 1920x1080 desktop gives 720 * 1920 / 1080 = 1280.
    if (m_fitMode != 3) ww = wh * dw / dh;
    // With this setting initDrawEffect makes no frame target, so there is no quad to stretch and
    // the mode asked for is the picture's own size.
    if (config(cfg::windowDrawTexture) == 1) ww = 1280, wh = 720;

    // An exact match ends the search. Failing that, the choice is a mode of the desktop's aspect
    // that can hold 1280x720, and a later one replaces it only if both sides are smaller:
    // 1920x1080 replaces 2560x1440. With neither, full screen uses the desktop's size.
    bool found = false, haveBest = false;
    DisplayMode best;
    const uint32_t n = m_system->getAdapterModeCount(m_adapter, FMT_X8R8G8B8);
    for (uint32_t i = 0; i < n && !found; ++i) {
        DisplayMode m;
        if (failed(m_system->enumAdapterModes(m_adapter, FMT_X8R8G8B8, i, m)) || m.height == 0) continue;
        if (m.width == ww && m.height == wh) {
            best = m;
            found = true;
        } else if (m.width * 100 / m.height == aspect && m.width >= 1280 && m.height >= 720 &&
                   (!haveBest || (m.width < best.width && m.height < best.height))) {
            best = m;
            haveBest = true;
        }
    }
    if (found || haveBest) {
        m_fullWidth = int(best.width);
        m_fullHeight = int(best.height);
    } else {
        m_fullWidth = int(dw);
        m_fullHeight = int(dh);
    }
    Logger::print(&g_mainLog, "fitMode:%d winMode:%d fullWidth:%d fullHeight:%d", m_fitMode, m_windowed ? 1 : 0,
                  m_fullWidth, m_fullHeight);

    if (!m_windowed) {
        const int W = m_fullWidth, H = m_fullHeight;
        int pw, ph;
        switch (m_fitMode) {
            case 1:
                m_pictureX = (W - 1280) / 2;
                m_pictureY = (H - 720) / 2;
                pw = 1280;
                ph = 720;
                break;
            case 2:
                m_pictureX = 0;
                // Full width with bars above and below: 1920x1200 gives 1920 * 720 / 1280 = 1080
                // lines and an offset of (1200 - 1080) / 2 = 60.
                ph = W * 720 / 1280;
                m_pictureY = (H - ph) / 2;
                pw = W;
                break;
            case 3:
                m_pictureX = m_pictureY = 0;
                pw = W;
                ph = H;
                break;
            default:
                // Full height: 2560x1080 gives a width of 1920 and 320 pixels on each side. On a
                // screen narrower than 16:9 the offset turns negative and the sides are cut off:
                // 1920x1200 gives 2133 and -106.
                pw = H * 1280 / 720;
                m_pictureX = (W - pw) / 2;
                m_pictureY = 0;
                ph = H;
                break;
        }
        if (m_windowHooks.setPictureSize) m_windowHooks.setPictureSize(pw, ph);
    }
    if (m_windowHooks.fitModeChanged) m_windowHooks.fitModeChanged();
}

// Fills m_params for createDevice and for the device's reset. Full screen takes m_fullWidth,
// m_fullHeight and m_backBufferFormat as they stand, so setupFitMode and, in init, the format
// choice come first.
bool DirectGraphic::parameter(bool windowed, bool vsync) {
    m_params = PresentParameters{};
    m_params.backBufferWidth = uint32_t(m_width);
    m_params.backBufferHeight = uint32_t(m_height);
    m_params.backBufferCount = 1;
    m_params.swapEffect = SWAPEFFECT_DISCARD;
    m_params.deviceWindow = m_window;
    m_params.presentationInterval = vsync ? PRESENT_INTERVAL_ONE : PRESENT_INTERVAL_IMMEDIATE;
    if (windowed) {
        m_params.windowed = 1;
        m_params.backBufferFormat = m_desktop.format;
        // A window takes the desktop's format. m_color32 follows it, which changes the formats
        // that chooseBackBufferFormat considers from then on.
        m_backBufferFormat = m_desktop.format;
        m_color32 = m_desktop.format == FMT_X8R8G8B8;
    } else {
        m_params.windowed = 0;
        m_params.backBufferFormat = m_backBufferFormat;
        m_params.backBufferWidth = uint32_t(m_fullWidth);
        m_params.backBufferHeight = uint32_t(m_fullHeight);
    }
    uint32_t quality = 0;
    if (succeeded(m_system->checkDeviceMultiSampleType(m_adapter, DEVTYPE_HAL, m_params.backBufferFormat, windowed,
                                                       MULTISAMPLE_2_SAMPLES, &quality)) &&
        config(cfg::windowAntialias) != 0 && quality != 0) {
        m_antialias = true;
        Logger::print(&g_mainLog, "direct::parameter multisample:%d", int(quality) - 1);
    } else {
        m_antialias = false;
        Logger::print(&g_mainLog, "direct::parameter multisample none");
    }
    m_params.multiSampleType = MULTISAMPLE_NONE;
    m_params.multiSampleQuality = 0;

    auto depthOk = [&](Format f) {
        return succeeded(m_system->checkDeviceFormat(m_adapter, m_deviceType, m_params.backBufferFormat,
                                                     USAGE_DEPTHSTENCIL, RTYPE_SURFACE, f)) &&
               succeeded(m_system->checkDepthStencilMatch(m_adapter, m_deviceType, m_params.backBufferFormat,
                                                          m_params.backBufferFormat, f));
    };
    // D24S8, the one with a stencil, is tried first. With D16 frameClearFlags leaves the stencil
    // out, and with FMT_UNKNOWN makeFrameDepth creates nothing.
    m_depthFormat = depthOk(FMT_D24S8) ? FMT_D24S8 : depthOk(FMT_D16) ? FMT_D16 : FMT_UNKNOWN;

    const PresentParameters& p = m_params;
    Logger::print(&g_mainLog, "direct::deviceType:%u", unsigned(m_deviceType));
    Logger::print(&g_mainLog, "direct::parameter BackBufferWidth:%d BackBufferHeight:%d BackBufferFormat:%d",
                  int(p.backBufferWidth), int(p.backBufferHeight), int(p.backBufferFormat));
    Logger::print(&g_mainLog, "direct::parameter BackBufferCount:%d MultiSampleType:%d SwapEffect:%d",
                  int(p.backBufferCount), int(p.multiSampleType), int(p.swapEffect));
    Logger::print(&g_mainLog, "direct::parameter Windowed:%d EnableAutoDepthStencil:%d AutoDepthStencilFormat:%d",
                  p.windowed, p.enableAutoDepthStencil, int(p.autoDepthStencilFormat));
    Logger::print(&g_mainLog, "direct::parameter Flags:%d FullScreen_RefreshRateInHz:%d PresentationInterval:%u",
                  int(p.flags), int(p.fullScreenRefreshRateInHz), unsigned(p.presentationInterval));
    return true;
}

// Returns a new device or null, which init treats as fatal. A vertex value of -1 tries hardware,
// mixed and software vertex processing in turn; 1 means mixed, 2 software and any other value
// hardware, with a single attempt. m_deviceType is set before the attempts, and init's later
// format checks use it.
Device* DirectGraphic::createDevice(uint32_t adapter, bool hal, int vertex) {
    Device* device = nullptr;
    Result r = OK;
    if (!hal) {
        m_deviceType = DEVTYPE_REF;
        r = m_system->createDevice(adapter, DEVTYPE_REF, m_window, CREATE_SOFTWARE_VERTEXPROCESSING, m_params, &device);
        return succeeded(r) ? device : nullptr;
    }
    m_deviceType = DEVTYPE_HAL;
    struct Attempt {
        uint32_t flags;
        const char* text;
    };
    const Attempt hardware{CREATE_HARDWARE_VERTEXPROCESSING, "HAL, HARDWARE_VERTEX"};
    const Attempt mixed{CREATE_MIXED_VERTEXPROCESSING, "HAL, MIXED_VERTEX"};
    const Attempt software{CREATE_SOFTWARE_VERTEXPROCESSING, "HAL, SOFTWARE_VERTEX"};
    if (vertex == -1) {
        for (const Attempt& a : {hardware, mixed, software}) {
            r = m_system->createDevice(adapter, DEVTYPE_HAL, m_window, a.flags, m_params, &device);
            if (succeeded(r)) {
                g_mainLog.writeLine(a.text);
                return device;
            }
        }
    } else {
        const Attempt& a = vertex == 1 ? mixed : vertex == 2 ? software : hardware;
        g_mainLog.writeLine(a.text);
        r = m_system->createDevice(adapter, DEVTYPE_HAL, m_window, a.flags, m_params, &device);
        if (succeeded(r)) return device;
    }
    switch (r) {
        case ERR_OUTOFVIDEOMEMORY:
            g_mainLog.writeLine("CreateDevice error D3DERR_OUTOFVIDEOMEMORY");
            break;
        case ERR_DEVICELOST:
            g_mainLog.writeLine("CreateDevice error D3DERR_DEVICELOST");
            break;
        case ERR_NOTAVAILABLE:
            g_mainLog.writeLine("CreateDevice error D3DERR_NOTAVAILABLE");
            break;
        case ERR_INVALIDCALL:
            g_mainLog.writeLine("CreateDevice error D3DERR_INVALIDCALL");
            break;
        default:
            g_mainLog.writeLine("CreateDevice error etc");
            break;
    }
    return nullptr;
}

// The first supported format wins, and those with alpha stand before those without. The loop runs
// on after the choice, so the log lists every usable format.
Format DirectGraphic::chooseTextureFormat() {
    Format result = FMT_UNKNOWN;
    for (Format f : {FMT_A8R8G8B8, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_X8R8G8B8, FMT_X4R4G4B4}) {
        if (succeeded(m_system->checkDeviceFormat(m_adapter, m_deviceType, m_backBufferFormat, 0, RTYPE_TEXTURE, f))) {
            Logger::print(&g_mainLog, "useableFormat:%d", int(f));
            if (result == FMT_UNKNOWN) result = f;
        }
    }
    return result;
}

// Like chooseTextureFormat, but asks for use as a render target and accepts R5G6B5 as a last
// resort. initDrawEffect creates the frame target in this format.
Format DirectGraphic::chooseRenderTargetFormat() {
    Format result = FMT_UNKNOWN;
    for (Format f : {FMT_A8R8G8B8, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_X8R8G8B8, FMT_X4R4G4B4, FMT_R5G6B5}) {
        if (succeeded(m_system->checkDeviceFormat(m_adapter, m_deviceType, m_backBufferFormat, USAGE_RENDERTARGET,
                                                  RTYPE_TEXTURE, f))) {
            Logger::print(&g_mainLog, "useable RenderTarget Format:%d", int(f));
            if (result == FMT_UNKNOWN) result = f;
        }
    }
    return result;
}

// The order matters: formats and fit mode feed parameter, parameter feeds createDevice, and
// initDrawEffect at the end relies on the formats and render states set before it.
bool DirectGraphic::init(NativeWindow* window, int width, int height, bool windowed, bool vsync) {
    g_mainLog.writeLine("direct::init start");
    m_window = window;
    m_width = width;
    m_height = height;
    m_windowed = windowed;

    if (failed(m_system->getDeviceCaps(m_adapter, DEVTYPE_HAL, m_caps)) &&
        failed(m_system->getDeviceCaps(m_adapter, DEVTYPE_REF, m_caps))) {
        fatalError("DirectX", 65);
    }
    m_system->getAdapterDisplayMode(m_adapter, m_desktop);
    m_backBufferFormat = chooseBackBufferFormat(width, height);
    setupFitMode();
    // Many displays offer only their own mode: full screen then takes the
    // fitted mode's format, or the desktop's, as the window-mode switch does.
    if (m_backBufferFormat == FMT_UNKNOWN) m_backBufferFormat = chooseBackBufferFormat(m_fullWidth, m_fullHeight);
    if (m_backBufferFormat == FMT_UNKNOWN) m_backBufferFormat = m_desktop.format;
    Logger::print(&g_mainLog, "fullscreen x:%d y:%d width:%d height:%d", m_pictureX, m_pictureY, m_fullWidth,
                  m_fullHeight);

    parameter(windowed, vsync);
    m_device = createDevice(m_adapter, config(cfg::windowHal) != 0, config(cfg::windowVertex));
    if (!m_device) fatalError("DirectX", 34);

    if (failed(m_device->setRenderState(RS_MULTISAMPLEANTIALIAS, m_antialias ? 1 : 0))) fatalError("DirectX", 60);
    m_renderStateShadow[RS_MULTISAMPLEANTIALIAS] = m_antialias ? 1 : 0;
    m_device->getDeviceCaps(m_caps);

    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        if (stage == 0) setTexture(nullptr);
        else m_device->setTexture(stage, nullptr);
        // Stage 0 multiplies the texture by the vertex colour; the other stages are switched off,
        // so its result is the final one.
        const uint32_t op = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        setTextureStageState(stage, TSS_COLOROP, op);
        setTextureStageState(stage, TSS_ALPHAOP, op);
        setTextureStageState(stage, TSS_COLORARG1, TA_TEXTURE);
        setTextureStageState(stage, TSS_COLORARG2, TA_DIFFUSE);
        setTextureStageState(stage, TSS_ALPHAARG1, TA_TEXTURE);
        setTextureStageState(stage, TSS_ALPHAARG2, TA_DIFFUSE);
    }
    if (m_caps.maxTextureWidth < uint32_t(kFrameSize) || m_caps.maxTextureHeight < uint32_t(kFrameSize))
        fatalError("DirectX", 66);

    float repeat = float(m_caps.maxTextureRepeat);
    // Without this flag the limit counts texels, not repeats, so it is divided by 128 to give the
    // repeats of a texture that wide: 8192 becomes 64. Only the log line uses the result.
    if (!(m_caps.textureCaps & PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE)) repeat /= 128.0f;
    Logger::print(&g_mainLog, "maxTextureRepeat:%f", double(std::max(1.0f, repeat)));

    Logger::print(&g_mainLog, "D3DFORMAT:bgFormat:%d", int(m_backBufferFormat));
    m_textureFormat = chooseTextureFormat();
    if (m_textureFormat == FMT_UNKNOWN) fatalError("DirectX", 32);
    Logger::print(&g_mainLog, "D3DFORMAT:%d textureFormat:%d", int(m_textureFormat), int(m_textureFormat));
    m_renderTargetFormat = chooseRenderTargetFormat();
    if (m_renderTargetFormat == FMT_UNKNOWN) fatalError("DirectX", 177);
    Logger::print(&g_mainLog, "D3DFORMAT:%d renderTargetFormat:%d", int(m_renderTargetFormat),
                  int(m_renderTargetFormat));

    setRenderState(RS_CULLMODE, CULL_CCW);
    setRenderState(RS_ALPHABLENDENABLE, 1);
    setRenderState(RS_BLENDOP, BLENDOP_ADD);
    setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);

    // The log labels are fixed: the first line reports magnification, the second
    // minification.
    m_magFilter = m_minFilter = TEXF_POINT;
    const int filter = config(cfg::windowFilter);
    const char* magText = "DirectGraphic::init MinFilter POINT";
    const char* minText = "DirectGraphic::init MagFilter POINT";
    // Each direction is raised from point sampling only if the device reports support for it, so
    // magnification and minification can end up different.
    if (filter == 1) {
        if (m_caps.textureFilterCaps & PTFILTERCAPS_MAGFLINEAR) {
            m_magFilter = TEXF_LINEAR;
            magText = "DirectGraphic::init MinFilter LINEAR";
        }
        if (m_caps.textureFilterCaps & PTFILTERCAPS_MINFLINEAR) {
            m_minFilter = TEXF_LINEAR;
            minText = "DirectGraphic::init MagFilter LINEAR";
        }
    } else if (filter == 2) {
        if (m_caps.textureFilterCaps & PTFILTERCAPS_MAGFANISOTROPIC) {
            m_magFilter = TEXF_ANISOTROPIC;
            for (uint32_t s = 0; s < SAMPLER_COUNT; ++s) setSamplerState(s, SAMP_MAXANISOTROPY, m_caps.maxAnisotropy);
            magText = "DirectGraphic::init MinFilter ANISOTROPIC";
        }
        if (m_caps.textureFilterCaps & PTFILTERCAPS_MINFANISOTROPIC) {
            m_minFilter = TEXF_ANISOTROPIC;
            for (uint32_t s = 0; s < SAMPLER_COUNT; ++s) setSamplerState(s, SAMP_MAXANISOTROPY, m_caps.maxAnisotropy);
            minText = "DirectGraphic::init MagFilter ANISOTROPIC";
        }
    }
    g_mainLog.writeLine(magText);
    g_mainLog.writeLine(minText);
    for (uint32_t s = 0; s < SAMPLER_COUNT; ++s) {
        setSamplerState(s, SAMP_MAGFILTER, m_magFilter);
        setSamplerState(s, SAMP_MINFILTER, m_minFilter);
    }
    // Clamping keeps a filtered quad edge from blending in texels of the opposite edge.
    setSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    setSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    setSamplerState(0, SAMP_ADDRESSW, TADDRESS_CLAMP);

    setRenderState(RS_ZENABLE, 1);
    // With depth writes off and no stencil in use, depthMatters can answer no when initDrawEffect
    // asks it, which saves the frame's depth buffer.
    setRenderState(RS_ZWRITEENABLE, 0);
    setViewport(width, height);
    const Matrix view = matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0});
    // Bottom is the height and top is 0, so one unit is one pixel, with the origin at the top left
    // and y going down. The camera stands at z = -50 with a range of 0 to 1000, so z = 0 gets
    // depth 50 / 1000 = 0.05.
    const Matrix projection = matrixOrthoOffCenterLH(0, float(width), float(height), 0, 0, 1000);
    if (failed(m_device->setTransform(TS_VIEW, view))) fatalError("DirectX", 36);
    if (failed(m_device->setTransform(TS_PROJECTION, projection))) fatalError("DirectX", 37);

    getFont(0, 0);
    setRenderState(RS_SPECULARENABLE, 0);
    setRenderState(RS_NORMALIZENORMALS, 0);
    setRenderState(RS_LIGHTING, 0);

    // Lives in system memory, so it outlasts a device reset: neither releaseDefaultPool nor reset
    // touches it.
    if (failed(m_device->createOffscreenPlainSurface(uint32_t(width), uint32_t(height), m_backBufferFormat,
                                                     POOL_SYSTEMMEM, &m_storedScreen))) {
        fatalErrorMessage("DirectX", 110, "width:%d height:%d format:%d pool:%d", width, height,
                          int(m_backBufferFormat), int(POOL_SYSTEMMEM));
    }
    initDrawEffect(config(cfg::windowLarge));
    g_mainLog.writeLine("direct::init end");
    return true;
}

// Rebuilds what composition needs and can be called again: each old object is released before its
// successor is made. m_large is kept even if the shader versions are too low for the effect, and
// composeFrame then draws with linear filtering instead.
void DirectGraphic::initDrawEffect(int large) {
    Logger::print(&g_mainLog, "initDrawEffect start:%d", large);
    m_large = large;
    if (m_frameTarget) {
        releaseTexture(m_frameTarget->id);
        m_frameTarget = nullptr;
    }
    if (config(cfg::windowDrawTexture) == 0) {
        m_frameTarget =
            createTexture("", kFrameSize, kFrameSize, 1, m_renderTargetFormat, POOL_DEFAULT, USAGE_RENDERTARGET);
        if (m_frameDepth) {
            m_frameDepth->release();
            m_frameDepth = nullptr;
        }
        if (depthMatters()) makeFrameDepth();
    } else {
        // No frame target in this mode: startDrawTexture draws straight to the back buffer, and a
        // frame depth buffer has no use.
        appendWindowTitle(m_window, " LOWMEMORYMODE");
        if (m_frameDepth) {
            m_frameDepth->release();
            m_frameDepth = nullptr;
        }
    }

    if (m_effect) {
        m_effect->release();
        m_effect = nullptr;
    }
    m_device->getDeviceCaps(m_caps);
    if (large == 2 && m_caps.vertexShaderVersion >= vertexShaderVersion(1, 1) &&
        m_caps.pixelShaderVersion >= pixelShaderVersion(2, 0)) {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
        if (!g_fileManager.getText("data", "hlsl.fx", text, size) || !text) g_message.fatalText("hlsl read error");
        while (size > 0 && text[size - 1] == '\0') --size;
        std::string errors;
        if (failed(m_device->createEffect(text.get(), size, &m_effect, &errors))) {
            g_mainLog.writeLine("hlsl.fx: " + errors);
            g_message.fatal("hlsl effect error");
        }
        text.reset();
        m_effect->setTechnique("TShader");
        if (failed(m_effect->setVector("vSize", {float(kFrameSize), float(kFrameSize), 0, 0})))
            g_message.fatal("hlsl effect error2");
        if (failed(m_effect->setVector("d2u", {1.0f / 1024.0f, 0, 0, 0}))) g_message.fatal("hlsl effect error3");
    }
    g_mainLog.writeLine("initDrawEffect end");
}

// The 2D drawing tests depth against the cleared value only and writes none:
// every fragment passes, as it does with no depth buffer at all. A depth
// buffer the size of the frame target is then only a cost, cleared each frame
// and read by every fragment.
bool DirectGraphic::depthMatters() const {
    // Reads the shadowed states, where a value of 0 or less counts as not set. An unset comparison
    // is taken as Direct3D's default, less-or-equal, which holds for every depth up to the cleared
    // 1.0. Without stencil, depth on, writes off and function 0 give false; turning writes on
    // gives true.
    const int* rs = m_renderStateShadow;
    if (rs[RS_STENCILENABLE] > 0) return true;
    if (rs[RS_ZENABLE] <= 0) return false;
    const int func = rs[RS_ZFUNC];
    return rs[RS_ZWRITEENABLE] > 0 || (func > 0 && func != CMP_LESSEQUAL && func != CMP_ALWAYS);
}

// The flags must fit the bound surface: Direct3D rejects a depth clear without a depth buffer and
// a stencil clear without stencil bits. With 0, startDrawTexture clears colour alone.
uint32_t DirectGraphic::frameClearFlags() const {
    if (!m_frameDepth) return 0;
    return CLEAR_ZBUFFER | (m_depthFormat == FMT_D24S8 ? uint32_t(CLEAR_STENCIL) : 0u);
}

// Does nothing without a frame target, with a buffer already made or with no usable format. If
// creation fails, m_frameDepth stays null and drawing goes on without depth.
void DirectGraphic::makeFrameDepth() {
    if (!m_frameTarget || m_frameDepth || m_depthFormat == FMT_UNKNOWN) return;
    if (failed(m_device->createDepthStencilSurface(kFrameSize, kFrameSize, m_depthFormat, MULTISAMPLE_NONE, 0, false,
                                                   &m_frameDepth))) {
        m_frameDepth = nullptr;
        return;
    }
    // Made in the middle of a frame: nothing could have written depth before,
    // so the buffer starts as the frame's start would have cleared it.
    if (!m_frameSurface) return;
    if (failed(m_device->setDepthStencilSurface(m_frameDepth)))
        g_message.info("DirectGraphic::startDrawTexture error6");
    // No CLEAR_TARGET here: the picture drawn so far in this frame has to stay.
    const Result r = m_device->clear(frameClearFlags(), 0, 1.0f, 0);
    if (failed(r)) fatalError("DirectX", r == ERR_INVALIDCALL ? 47 : 48);
}

// Direct3D refuses to reset a device while default-pool resources exist, so they are released
// first and rebuilt once the reset has succeeded. A device that is still lost is tried again every
// 10 ms, so the call blocks until it comes back; other errors are fatal.
bool DirectGraphic::reset(bool windowed) {
    m_windowed = windowed;
    releaseDefaultPool();
    setupFitMode();
    parameter(windowed, config(cfg::windowVsync) != 0);
    g_mainLog.writeLine("direct::reset loop start");
    for (;;) {
        const Result r = m_device->reset(m_params);
        if (succeeded(r)) break;
        Logger::print(&g_mainLog, "direct::reset error:%ld", long(r));
        switch (r) {
            case ERR_DEVICELOST:
                g_mainLog.writeLine("direct::reset D3DERR_DEVICELOST");
                gfx::delay(10);
                continue;
            case ERR_OUTOFMEMORY:
                fatalError("DirectX", 45);
            case ERR_OUTOFVIDEOMEMORY:
                fatalError("DirectX", 44);
            case ERR_DRIVERINTERNALERROR:
                fatalError("DirectX", 42);
            case ERR_INVALIDCALL:
                fatalError("DirectX", 43);
            default:
                fatalErrorValue("DirectX", 46, int(r));
        }
    }
    g_mainLog.writeLine("direct::reset ok");
    if (m_effect) m_effect->onResetDevice();
    // The device forgot its bound texture with the reset.
    m_boundTexture = nullptr;
    clear();
    setViewport(m_width, m_height);
    const Matrix view = matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0});
    const Matrix projection = matrixOrthoOffCenterLH(0, float(m_width), float(m_height), 0, 0, 1000);
    if (failed(m_device->setTransform(TS_VIEW, view))) fatalError("DirectX", 36);
    if (failed(m_device->setTransform(TS_PROJECTION, projection))) fatalError("DirectX", 37);
    restoreRenderState();
    restoreTextureStageState();
    restoreSamplerState();
    recreateDynamicBuffers();
    // parameter may have changed m_antialias, so this comes after the general restore of the
    // render states.
    if (failed(m_device->setRenderState(RS_MULTISAMPLEANTIALIAS, m_antialias ? 1 : 0))) fatalError("DirectX", 60);
    m_renderStateShadow[RS_MULTISAMPLEANTIALIAS] = m_antialias ? 1 : 0;
    // Comes last, since whether the new frame target gets a depth buffer depends on the restored
    // states, through depthMatters.
    initDrawEffect(config(cfg::windowLarge));
    g_mainLog.writeLine("direct::reset end true");
    return true;
}

// Frees every texture in m_textures, not just those in the default pool, so pointers to its
// entries are invalid afterwards and must be fetched anew.
void DirectGraphic::releaseDefaultPool() {
    if (m_effect) m_effect->onLostDevice();
    for (auto& [id, entry] : m_textures) {
        if (entry->texture) {
            if (entry->texture == m_boundTexture) setTexture(nullptr);
            entry->texture->release();
        }
        delete entry;
    }
    m_textures.clear();
    // The frame target was one of the entries just deleted; left set, it would make initDrawEffect
    // read and release it again.
    m_frameTarget = nullptr;
    if (m_frameDepth) {
        m_device->setDepthStencilSurface(nullptr);
        m_frameDepth->release();
        m_frameDepth = nullptr;
    }
    m_fonts.clear();
    // The record of each dynamic buffer stays, and its slot is nulled, not erased, so
    // recreateDynamicBuffers can fill it under the same id.
    for (auto& [id, record] : m_dynamicBuffers) {
        auto it = m_vertexBuffers.find(id);
        if (it != m_vertexBuffers.end() && it->second) {
            m_device->setStreamSource(0, nullptr, 0, 0);
            it->second->release();
            it->second = nullptr;
        }
    }
}

// Each record holds a buffer's size and vertex format. The contents are not kept, so they have to
// be written again after a reset.
void DirectGraphic::recreateDynamicBuffers() {
    for (auto& [id, record] : m_dynamicBuffers) {
        VertexBuffer* vb = nullptr;
        const Result r = m_device->createVertexBuffer(record.first, USAGE_DYNAMIC | USAGE_WRITEONLY, record.second,
                                                      POOL_DEFAULT, &vb);
        if (failed(r)) {
            if (r == ERR_INVALIDCALL) fatalError("DirectX", 156);
            if (r == ERR_OUTOFVIDEOMEMORY) fatalError("DirectX", 157);
            if (r == ERR_OUTOFMEMORY) fatalError("DirectX", 158);
        }
        m_vertexBuffers[id] = vb;
    }
}

// The old system object is let go before the new one is created. Only m_system is rebuilt here; a
// new device comes from init.
void DirectGraphic::recreateDirect3D() {
    if (m_device) {
        m_device->setDepthStencilSurface(nullptr);
        m_device->evictManagedResources();
    }
    release();
    m_system.reset();
    m_system = createGlSystem();
    if (!m_system) fatalError("DirectX", 29);
}
