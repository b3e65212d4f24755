// DirectGraphic: the device, the frame, resets and the state shadows.
#include "graphics/DirectGraphic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ConfigKeys.h"
#include "core/FatalError.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "graphics/D3DFont.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Matrix.h"

DirectGraphic* g_directGraphic = nullptr;

using namespace gfx;

namespace {

int config(const cfg::IntKey& key) { return g_config ? g_config->getInt(key) : key.defaultValue; }

constexpr int kUnsetState = -9999;
constexpr int kUnsetSampler = -1;

// The render states the device defines between 7 and 209 (103 of them).
constexpr uint16_t kRenderStates[] = {
    7,   8,   9,   14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,  28,  29,  34,  35,  36,  37,  38,
    48,  52,  53,  54,  55,  56,  57,  58,  59,  60,  128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139,
    140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165,
    166, 167, 168, 170, 171, 172, 173, 174, 175, 176, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    189, 190, 191, 192, 193, 194, 195, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
static_assert(sizeof kRenderStates / sizeof kRenderStates[0] == 103);

constexpr uint8_t kStageStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32};

int g_lostPresentCount = 0;
int g_fpsFrames = 0;
uint32_t g_fpsPrevious = 0;
bool g_fpsHasPrevious = false;

void sleepMs(int ms) { gfx::delay(ms); }

}  // namespace

int DirectGraphic::getLostPresentCount() { return g_lostPresentCount; }

DirectGraphic::DirectGraphic() : m_system(createGlSystem()) { construct(); }

DirectGraphic::DirectGraphic(std::unique_ptr<System> system) : m_system(std::move(system)) { construct(); }

void DirectGraphic::construct() {
    if (!m_system) {
        g_message.info("DirectX9がインストールされていません 2");
        std::exit(1);
    }
    m_fitMode = config(cfg::windowFitMode);
    Logger::print(&g_mainLog, "DirectGraphic::DirectGraphic fitMode:%d", m_fitMode);
    m_color32 = config(cfg::window32BitColor) == 1;

    m_adapter = uint32_t(std::max(0, config(cfg::windowAdapter)));
    if (failed(m_system->getAdapterDisplayMode(m_adapter, m_desktop))) {
        m_adapter = 0;
        if (failed(m_system->getAdapterDisplayMode(m_adapter, m_desktop))) fatalError("DirectX", 30);
    }
    std::fill(std::begin(m_renderStateShadow), std::end(m_renderStateShadow), kUnsetState);
    for (auto& s : m_samplerShadow) std::fill(std::begin(s), std::end(s), kUnsetSampler);
    for (auto& s : m_stageShadow) std::fill(std::begin(s), std::end(s), kUnsetState);
    m_thumbnail.assign(kThumbnailBufferSize, 0);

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
    release();
    m_system.reset();
    debugOutput("DirectGraphic destruct end\n");
}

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

void DirectGraphic::setupFitMode() {
    DisplayMode desk;
    m_system->getAdapterDisplayMode(m_adapter, desk);
    const uint32_t dw = std::max(1u, desk.width), dh = std::max(1u, desk.height);
    const uint32_t aspect = dw * 100 / dh;
    m_fullWidth = 999999;
    m_fullHeight = 9999999;
    m_pictureX = m_pictureY = 0;

    uint32_t ww = uint32_t(std::max(0, config(cfg::windowFullWidth)));
    uint32_t wh = uint32_t(std::max(0, config(cfg::windowFullHeight)));
    if (ww == 0) ww = dw, wh = dh;
    m_fitMode = config(cfg::windowFitMode);
    if (m_fitMode != 3) ww = wh * dw / dh;
    if (config(cfg::windowDrawTexture) == 1) ww = 1280, wh = 720;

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
    setSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    setSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    setSamplerState(0, SAMP_ADDRESSW, TADDRESS_CLAMP);

    setRenderState(RS_ZENABLE, 1);
    setRenderState(RS_ZWRITEENABLE, 0);
    setViewport(width, height);
    const Matrix view = matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0});
    const Matrix projection = matrixOrthoOffCenterLH(0, float(width), float(height), 0, 0, 1000);
    if (failed(m_device->setTransform(TS_VIEW, view))) fatalError("DirectX", 36);
    if (failed(m_device->setTransform(TS_PROJECTION, projection))) fatalError("DirectX", 37);

    getFont(0, 0);
    setRenderState(RS_SPECULARENABLE, 0);
    setRenderState(RS_NORMALIZENORMALS, 0);
    setRenderState(RS_LIGHTING, 0);

    if (failed(m_device->createOffscreenPlainSurface(uint32_t(width), uint32_t(height), m_backBufferFormat,
                                                     POOL_SYSTEMMEM, &m_storedScreen))) {
        fatalErrorMessage("DirectX", 110, "width:%d height:%d format:%d pool:%d", width, height,
                          int(m_backBufferFormat), int(POOL_SYSTEMMEM));
    }
    initDrawEffect(config(cfg::windowLarge));
    g_mainLog.writeLine("direct::init end");
    return true;
}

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
        if (m_depthFormat != FMT_UNKNOWN &&
            failed(m_device->createDepthStencilSurface(kFrameSize, kFrameSize, m_depthFormat, MULTISAMPLE_NONE, 0,
                                                       false, &m_frameDepth))) {
            m_frameDepth = nullptr;
        }
    } else {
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

void DirectGraphic::clear() {
    const Result r = m_device->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    if (failed(r)) fatalError("DirectX", r == ERR_INVALIDCALL ? 47 : 48);
}

void DirectGraphic::setViewport(int width, int height) {
    Viewport v{0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f};
    if (failed(m_device->setViewport(v))) fatalError("DirectX", 35);
}

void DirectGraphic::startDrawTexture() {
    if (m_frameTarget) {
        clear();
        Result r = m_device->getRenderTarget(0, &m_backBufferSurface);
        if (failed(r)) g_message.fatal("DirectGraphic::startDrawTexture error1");
        r = m_frameTarget->texture->getSurfaceLevel(0, &m_frameSurface);
        if (failed(r)) g_message.fatal("DirectGraphic::startDrawTexture error3");
        if (failed(m_device->setRenderTarget(0, m_frameSurface)))
            g_message.fatal("DirectGraphic::startDrawTexture error4");
        clear();
        if (failed(m_device->setDepthStencilSurface(m_frameDepth)))
            g_message.info("DirectGraphic::startDrawTexture error6");
        setViewport(m_width, m_height);
        const uint32_t flags =
            m_frameDepth ? (CLEAR_TARGET | CLEAR_ZBUFFER | (m_depthFormat == FMT_D24S8 ? uint32_t(CLEAR_STENCIL) : 0u))
                         : uint32_t(CLEAR_TARGET);
        r = m_device->clear(flags, 0xFF000000, 1.0f, 0);
        if (failed(r)) fatalError("DirectX", r == ERR_INVALIDCALL ? 47 : 48);
        setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
        setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    } else {
        m_device->endScene();
        clear();
        m_device->beginScene();
        setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
        setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
        m_device->getRenderTarget(0, &m_backBufferSurface);
    }
}

void DirectGraphic::endDrawTexture() {
    if (!m_frameTarget) {
        if (m_backBufferSurface) m_backBufferSurface->release();
        m_backBufferSurface = nullptr;
    } else {
        if (failed(m_device->setRenderTarget(0, m_backBufferSurface)))
            g_message.info("DirectGraphic::endDrawTexture error1");
        m_device->setDepthStencilSurface(nullptr);
        if (m_backBufferSurface) m_backBufferSurface->release();
        if (m_frameSurface) m_frameSurface->release();
        m_backBufferSurface = m_frameSurface = nullptr;

        const float W = float(m_fullWidth), H = float(m_fullHeight);
        float x = 0, y = 0, w = kFrameSize, h = kFrameSize;
        if (!m_windowed) {
            switch (m_fitMode) {
                case 1:
                    x = float((m_fullWidth - 1280) / 2);
                    y = float((m_fullHeight - 720) / 2);
                    break;
                case 2: {
                    const float s = float(m_fullWidth * 720 / 1280) / 720.0f;
                    y = float(m_pictureY);
                    w = h = s * kFrameSize;
                    break;
                }
                case 3:
                    w = W * kFrameSize / 1280.0f;
                    h = H * kFrameSize / 720.0f;
                    break;
                default: {
                    const float s = float(m_fullHeight * 1280 / 720) / 1280.0f;
                    x = float(m_pictureX);
                    y = float(m_pictureY);
                    w = h = s * kFrameSize;
                    break;
                }
            }
        }
        setRenderState(RS_BLENDOP, BLENDOP_ADD);
        setRenderState(RS_SRCBLEND, BLEND_ONE);
        setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        if (!m_effect) {
            const uint32_t filter = m_large != 0 ? TEXF_LINEAR : TEXF_POINT;
            setSamplerState(0, SAMP_MAGFILTER, filter);
            setSamplerState(0, SAMP_MINFILTER, filter);
            drawTextureQuad(int(x), int(y), int(w), int(h), m_frameTarget->texture, 0xFFFFFFFF, 0, 0, 1, 1);
        } else {
            struct EffectVertex {
                float x, y, z, rhw;
                float uv[8][2];
            };
            static_assert(sizeof(EffectVertex) == 80);
            if (failed(m_device->setFVF(FVF_XYZRHW | FVF_TEX8))) g_message.info("DirectGraphic::endDrawTexture error3");
            setSamplerState(0, SAMP_MAGFILTER, TEXF_NONE);
            setSamplerState(0, SAMP_MINFILTER, TEXF_NONE);
            if (failed(m_effect->setTechnique("TShader"))) g_message.fatalText("effect error1");
            setTexture(m_frameTarget->texture);
            setTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
            setTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
            setTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
            setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
            setTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
            setTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
            uint32_t passes = 0;
            if (failed(m_effect->begin(&passes, 0))) g_message.fatalText("effect error2");
            if (failed(m_effect->beginPass(0))) g_message.fatalText("effect error3");
            const float corners[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}};
            EffectVertex v[4];
            for (int c = 0; c < 4; ++c) {
                v[c].x = corners[c][0];
                v[c].y = corners[c][1];
                v[c].z = 0;
                v[c].rhw = 1;
                for (int k = 0; k < 8; ++k) {
                    const float du = k < 4 ? -3.0f / 4096 : -1.0f / 4096;
                    const float dvs[4] = {-3.0f / 4096, -1.0f / 4096, 1.0f / 4096, 3.0f / 4096};
                    v[c].uv[k][0] = corners[c][2] + du;
                    v[c].uv[k][1] = corners[c][3] + dvs[k % 4];
                }
            }
            if (failed(m_device->drawPrimitiveUP(PT_TRIANGLEFAN, 2, v, sizeof(EffectVertex))))
                g_message.info("DirectGraphic::endDrawTexture error4");
            m_effect->endPass();
            m_effect->end();
            setTexture(nullptr);
        }
        setSamplerState(0, SAMP_MAGFILTER, m_magFilter);
        setSamplerState(0, SAMP_MINFILTER, m_minFilter);
        setRenderState(RS_BLENDOP, BLENDOP_ADD);
        setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    }
    if (!m_capturePrefix.empty()) {
        writeScreenImageToFile(m_capturePrefix);
        m_capturePrefix.clear();
    }
}

bool DirectGraphic::present() {
    const Result r = m_device->present();
    if (succeeded(r)) {
        g_lostPresentCount = 0;
        return true;
    }
    switch (r) {
        case ERR_DEVICELOST: {
            g_mainLog.writeLine("DirectGraphic::present Present D3DERR_DEVICELOST");
            if (m_device->testCooperativeLevel() == ERR_DEVICENOTRESET) {
                g_mainLog.writeLine("DirectGraphic::present Present TestCooperativeLevel success");
                const bool windowed = m_windowHooks.isWindowed ? m_windowHooks.isWindowed() : m_windowed;
                if (m_windowHooks.setWindowMode) m_windowHooks.setWindowMode(windowed);
                else reset(windowed);
                if (m_device->testCooperativeLevel() == ERR_DEVICENOTRESET) {
                    g_lostPresentCount = 0;
                    return true;
                }
                return false;
            }
            sleepMs(50);
            if (m_windowHooks.isActive && m_windowHooks.isActive()) ++g_lostPresentCount;
            else g_lostPresentCount = 0;
            if (g_lostPresentCount >= kLostPresentLimit) {
                g_lostPresentCount = 0;
                m_adapter = 0;
                if (m_windowHooks.restartDirect) m_windowHooks.restartDirect();
            }
            return false;
        }
        case ERR_INVALIDCALL:
            fatalError("DirectX", 63);
        case ERR_DRIVERINTERNALERROR:
            g_message.fatal("DirectGraphic::present D3DERR_DRIVERINTERNALERROR");
        case ERR_DEVICENOTRESET:
        case ERR_NOTAVAILABLE:
        case ERR_OUTOFVIDEOMEMORY:
        case ERR_WASSTILLDRAWING:
        case ERR_NOTFOUND:
        case ERR_MOREDATA:
            g_message.fatal("test:%d", int(r));
        default:
            g_message.fatal("device->Present :%d", int(r));
    }
}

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
                sleepMs(10);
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
    if (failed(m_device->setRenderState(RS_MULTISAMPLEANTIALIAS, m_antialias ? 1 : 0))) fatalError("DirectX", 60);
    m_renderStateShadow[RS_MULTISAMPLEANTIALIAS] = m_antialias ? 1 : 0;
    initDrawEffect(config(cfg::windowLarge));
    g_mainLog.writeLine("direct::reset end true");
    return true;
}

void DirectGraphic::restoreRenderState() {
    for (uint16_t s : kRenderStates) {
        if (m_renderStateShadow[s] == kUnsetState) continue;
        uint32_t value = 0;
        const Result r = m_device->getRenderState(RenderState(s), &value);
        if (failed(r) || value != uint32_t(m_renderStateShadow[s])) {
            m_device->setRenderState(RenderState(s), uint32_t(m_renderStateShadow[s]));
            Logger::print(&g_mainLog, "restoreRenderState type:%d value:%d", int(s), m_renderStateShadow[s]);
        }
    }
}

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

void DirectGraphic::restoreSamplerState() {
    for (uint32_t s = 0; s < SAMPLER_COUNT; ++s)
        for (uint32_t t = 1; t <= 13; ++t)
            if (m_samplerShadow[s][t] != kUnsetSampler)
                m_device->setSamplerState(s, SamplerState(t), uint32_t(m_samplerShadow[s][t]));
}

void DirectGraphic::setRenderState(RenderState state, uint32_t value) {
    if (state >= RENDER_STATE_COUNT || m_renderStateShadow[state] == int(value)) return;
    m_device->setRenderState(state, value);
    m_renderStateShadow[state] = int(value);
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
    if (texture == m_boundTexture) return;
    if (failed(m_device->setTexture(0, texture))) fatalError("DirectX", 67);
    m_boundTexture = texture;
}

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
    m_frameTarget = nullptr;
    if (m_frameDepth) {
        m_device->setDepthStencilSurface(nullptr);
        m_frameDepth->release();
        m_frameDepth = nullptr;
    }
    m_fonts.clear();
    for (auto& [id, record] : m_dynamicBuffers) {
        auto it = m_vertexBuffers.find(id);
        if (it != m_vertexBuffers.end() && it->second) {
            m_device->setStreamSource(0, nullptr, 0, 0);
            it->second->release();
            it->second = nullptr;
        }
    }
}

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
    setTexture(nullptr);
    m_device->setStreamSource(0, nullptr, 0, 0);
    for (auto& [id, entry] : m_textures) {
        if (entry->texture) entry->texture->release();
        delete entry;
    }
    m_textures.clear();
    m_frameTarget = nullptr;
    m_fonts.clear();
    for (auto& [id, vb] : m_vertexBuffers)
        if (vb) vb->release();
    m_vertexBuffers.clear();
    m_dynamicBuffers.clear();
    m_device->evictManagedResources();
    delete m_device;
    m_device = nullptr;
    m_boundTexture = nullptr;
    std::fill(std::begin(m_renderStateShadow), std::end(m_renderStateShadow), kUnsetState);
    for (auto& s : m_samplerShadow) std::fill(std::begin(s), std::end(s), kUnsetSampler);
    for (auto& s : m_stageShadow) std::fill(std::begin(s), std::end(s), kUnsetState);
}

void DirectGraphic::countFps() {
    if (g_fpsFrames >= 50) {
        const uint32_t now = g_timer.getTime();
        if (g_fpsHasPrevious && now != g_fpsPrevious) m_fps = float(g_fpsFrames) * 1000.0f / float(now - g_fpsPrevious);
        g_fpsPrevious = now;
        g_fpsHasPrevious = true;
        g_fpsFrames = 0;
    }
    ++g_fpsFrames;
}

std::string DirectGraphic::getDeviceReport() {
    Caps caps;
    if (failed(m_system->getDeviceCaps(m_adapter, DEVTYPE_HAL, caps)) &&
        failed(m_system->getDeviceCaps(m_adapter, DEVTYPE_REF, caps))) {
        fatalError("DirectX", 65);
    }
    AdapterIdentifier id;
    if (failed(m_system->getAdapterIdentifier(m_adapter, id))) fatalError("DirectX", 79);
    std::string out;
    char line[1024];
    auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        out += line;
        out += '\n';
    };
    add("VideoCard Driver\t%s", id.driver);
    add("VideoCard Description\t%s", id.description);
    add("VideoCard DeviceName\t%s", id.deviceName);
    add("%s\t%lu", "VideoCard DriverVersion", static_cast<unsigned long>(id.driverVersion & 0xFFFFFFFFU));
    add("%s\t%lu", "VideoCard VendorId", static_cast<unsigned long>(id.vendorId));
    add("%s\t%lu", "VideoCard DeviceId", static_cast<unsigned long>(id.deviceId));
    add("%s\t%lu", "VideoCard SubSysId", static_cast<unsigned long>(id.subSysId));
    add("%s\t%lu", "VideoCard Revision", static_cast<unsigned long>(id.revision));
    add("%s\t%lu", "VideoCard DeviceIdentifier", static_cast<unsigned long>(id.deviceIdentifier[0]));
    add("%s\t%lu", "VideoCard WHQLLevel", static_cast<unsigned long>(id.whqlLevel));

    auto formatLines = [&](Format adapterFormat) {
        const Format textures[4] = {FMT_A8R8G8B8, FMT_A4R4G4B4, FMT_X8R8G8B8, FMT_X4R4G4B4};
        for (int i = 0; i < 4; ++i) {
            if (succeeded(
                    m_system->checkDeviceFormat(m_adapter, DEVTYPE_HAL, adapterFormat, 0, RTYPE_TEXTURE, textures[i])))
                add("TextureFormat(%d):%d", i, int(textures[i]));
            if (succeeded(m_system->checkDeviceFormat(m_adapter, DEVTYPE_HAL, adapterFormat, USAGE_RENDERTARGET,
                                                      RTYPE_TEXTURE, textures[i])))
                add("RenderTarget(%d):%d", i, int(textures[i]));
        }
        const Format dxt[5] = {FMT_DXT1, FMT_DXT2, FMT_DXT3, FMT_DXT4, FMT_DXT5};
        for (int i = 0; i < 5; ++i)
            if (succeeded(m_system->checkDeviceFormat(m_adapter, DEVTYPE_HAL, adapterFormat, 0, RTYPE_TEXTURE, dxt[i])))
                add("TextureFormat DXT%d:%d", i + 1, int(dxt[i]));
        uint32_t quality = 0;
        m_system->checkDeviceMultiSampleType(m_adapter, DEVTYPE_HAL, adapterFormat, false, MULTISAMPLE_NONE, &quality);
        add("MultiSampleLevel:%d", int(quality));
    };
    const uint32_t n32 = m_system->getAdapterModeCount(m_adapter, FMT_X8R8G8B8);
    add("32bitColor AdapterModeCount\t%d", int(n32));
    for (uint32_t i = 0; i < n32; ++i) {
        DisplayMode m;
        if (succeeded(m_system->enumAdapterModes(m_adapter, FMT_X8R8G8B8, i, m)))
            add("width:%d height:%d Format:%d RefreshRate:%d", int(m.width), int(m.height), int(m.format),
                int(m.refreshRate));
    }
    formatLines(FMT_X8R8G8B8);
    const uint32_t n16 = m_system->getAdapterModeCount(m_adapter, FMT_R5G6B5);
    add("16bitColor AdapterModeCount\t%d", int(n16));
    for (uint32_t i = 0; i < n16; ++i) {
        DisplayMode m;
        if (succeeded(m_system->enumAdapterModes(m_adapter, FMT_R5G6B5, i, m)))
            add("width:%d height:%d RefreshRate:%d", int(m.width), int(m.height), int(m.refreshRate));
    }
    formatLines(FMT_R5G6B5);

    const char* type = caps.deviceType == DEVTYPE_REF       ? "D3DDEVTYPE_REF"
                       : caps.deviceType == DEVTYPE_SW      ? "D3DDEVTYPE_SW"
                       : caps.deviceType == DEVTYPE_NULLREF ? "D3DDEVTYPE_NULLREF"
                                                            : "D3DDEVTYPE_HAL";
    add("DeviceType\t%s", type);
    if (caps.textureCaps & PTEXTURECAPS_POW2) add("TextureCaps\tD3DPTEXTURECAPS_POW2");
    if (caps.textureCaps & PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE)
        add("TextureCaps\tD3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE");
    const std::pair<uint32_t, const char*> filters[] = {
        {PTFILTERCAPS_MINFPOINT, "D3DPTFILTERCAPS_MINFPOINT"},
        {PTFILTERCAPS_MINFLINEAR, "D3DPTFILTERCAPS_MINFLINEAR"},
        {PTFILTERCAPS_MINFANISOTROPIC, "D3DPTFILTERCAPS_MINFANISOTROPIC"},
        {PTFILTERCAPS_MAGFPOINT, "D3DPTFILTERCAPS_MAGFPOINT"},
        {PTFILTERCAPS_MAGFLINEAR, "D3DPTFILTERCAPS_MAGFLINEAR"},
        {PTFILTERCAPS_MAGFANISOTROPIC, "D3DPTFILTERCAPS_MAGFANISOTROPIC"}};
    for (const auto& [bit, name] : filters)
        if (caps.textureFilterCaps & bit) add("TextureFilterCaps\t%s", name);
    add("%s\t%lu", "MaxTextureWidth", static_cast<unsigned long>(caps.maxTextureWidth));
    add("%s\t%lu", "MaxTextureHeight", static_cast<unsigned long>(caps.maxTextureHeight));
    add("%s\t%lu", "MaxTextureRepeat", static_cast<unsigned long>(caps.maxTextureRepeat));
    add("%s\t%lu", "MaxAnisotropy", static_cast<unsigned long>(caps.maxAnisotropy));
    add("%s\t%lu", "MaxPrimitiveCount", static_cast<unsigned long>(caps.maxPrimitiveCount));
    add("VertexShaderVersion %d.%d", int((caps.vertexShaderVersion >> 8) & 0xFF), int(caps.vertexShaderVersion & 0xFF));
    add("PixelShaderVersion %d.%d", int((caps.pixelShaderVersion >> 8) & 0xFF), int(caps.pixelShaderVersion & 0xFF));
    for (uint32_t a = 0; a < m_system->getAdapterCount(); ++a) {
        std::string name;
        Rect r;
        if (m_system->getMonitor(a, name, r)) add("%s %d,%d-%d,%d", name.c_str(), r.left, r.top, r.right, r.bottom);
    }
    return out;
}
