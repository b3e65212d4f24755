// The adapters are SDL's displays.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

namespace {

// Formats other than four-byte ones and RGB565 give FMT_UNKNOWN, so their modes never match a
// request for a known format.
Format formatOfSdl(Uint32 f) {
    if (SDL_BYTESPERPIXEL(f) == 4) return FMT_X8R8G8B8;  // any four-byte format is 32-bit colour
    if (f == SDL_PIXELFORMAT_RGB565) return FMT_R5G6B5;
    return FMT_UNKNOWN;
}

// Holds no state: each query asks SDL again, so answers follow displays as they come and go. An
// adapter number is an SDL display index, checked against the current count wherever it is used.
class GlSystem : public System {
public:
    uint32_t getAdapterCount() const override {
        const int n = SDL_GetNumVideoDisplays();
        // SDL returns a negative number on failure; it becomes 0, so every adapter number is then
        // out of range.
        return n > 0 ? uint32_t(n) : 0;
    }

    Result getAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const override {
        SDL_DisplayMode m;
        if (adapter >= getAdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0) return ERR_INVALIDCALL;
        out = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), formatOfSdl(m.format)};
        return OK;
    }

    // Builds the list that both the mode count and the mode lookup use, so their indices agree as
    // long as the displays do not change in between. A bad adapter gives an empty list.
    std::vector<DisplayMode> modes(uint32_t adapter, Format format) const {
        std::vector<DisplayMode> list;
        if (adapter >= getAdapterCount()) return list;
        const int n = SDL_GetNumDisplayModes(int(adapter));
        // SDL sorts its modes from largest to smallest, so counting down reverses them.
        for (int i = n - 1; i >= 0; --i) {  // smallest first
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(int(adapter), i, &m) != 0 || formatOfSdl(m.format) != format || m.w <= 0 ||
                m.h <= 0) {
                continue;
            }
            DisplayMode d{uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), format};
            // SDL can list one size and rate in several pixel formats. Two four-byte formats at
            // 1920x1080 and 60 Hz both map to FMT_X8R8G8B8, and only the first is kept.
            if (std::none_of(list.begin(), list.end(), [&](const DisplayMode& e) {
                    return e.width == d.width && e.height == d.height && e.refreshRate == d.refreshRate;
                })) {
                list.push_back(d);
            }
        }
        // A display always shows its desktop mode, even when its driver lists none
        // (SDL's offscreen driver lists a single empty mode).
        SDL_DisplayMode desk;
        if (list.empty() && SDL_GetDesktopDisplayMode(int(adapter), &desk) == 0 && formatOfSdl(desk.format) == format &&
            desk.w > 0 && desk.h > 0) {
            list.push_back({uint32_t(desk.w), uint32_t(desk.h), uint32_t(desk.refresh_rate), format});
        }
        return list;
    }

    uint32_t getAdapterModeCount(uint32_t adapter, Format format) const override {
        return uint32_t(modes(adapter, format).size());
    }

    Result enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& out) const override {
        const auto list = modes(adapter, format);
        // An empty list refuses every index, including 0.
        if (index >= list.size()) return ERR_INVALIDCALL;
        out = list[index];
        return OK;
    }

    Result getAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        // Clears the fields that are not filled in below.
        out = AdapterIdentifier{};
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* name = SDL_GetDisplayName(int(adapter));
        // snprintf cuts long names to fit and still ends them with a zero.
        std::snprintf(out.driver, sizeof out.driver, "SDL %s / OpenGL 3.3 core", driver ? driver : "?");
        std::snprintf(out.description, sizeof out.description, "%s", name ? name : "display");
        std::snprintf(out.deviceName, sizeof out.deviceName, "display%u", adapter);
        return OK;
    }

    Result getDeviceCaps(uint32_t adapter, DeviceType type, Caps& out) const override {
        if (adapter >= getAdapterCount() || (type != DEVTYPE_HAL && type != DEVTYPE_REF)) return ERR_INVALIDCALL;
        // Before a context exists the limits are those OpenGL 3.3 guarantees; the
        // device reports its own once made.
        out = Caps{};
        // Unlisted caps stay at the value Caps{} gives them.
        out.deviceType = type;
        out.adapterOrdinal = adapter;
        out.textureCaps = PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
        out.textureFilterCaps =
            PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
        out.maxTextureWidth = out.maxTextureHeight = 2048;
        out.maxTextureRepeat = 8192;
        out.maxAnisotropy = 1;
        out.maxPrimitiveCount = 0xFFFFF;
        out.vertexShaderVersion = vertexShaderVersion(3, 0);
        out.pixelShaderVersion = pixelShaderVersion(3, 0);
        return OK;
    }

    Result checkDeviceFormat(uint32_t adapter, DeviceType, Format adapterFormat, uint32_t usage, ResourceType rtype,
                             Format check) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        if (adapterFormat != FMT_X8R8G8B8 && adapterFormat != FMT_R5G6B5) return ERR_NOTAVAILABLE;
        // Usage is tested in order, depth before render target, so a request with both bits set is
        // judged as depth alone. With neither bit the format need only be a known colour format.
        if (usage & USAGE_DEPTHSTENCIL) return (check == FMT_D24S8 || check == FMT_D16) ? OK : ERR_NOTAVAILABLE;
        if (usage & USAGE_RENDERTARGET) return bytesPerPixel(check) != 0 ? OK : ERR_NOTAVAILABLE;
        return isKnownColorFormat(check) ? OK : ERR_NOTAVAILABLE;
    }

    Result checkDepthStencilMatch(uint32_t adapter, DeviceType, Format, Format, Format depth) const override {
        if (adapter >= getAdapterCount()) return ERR_INVALIDCALL;
        // The adapter and render-target formats play no part: either depth format goes with any of
        // them.
        return (depth == FMT_D24S8 || depth == FMT_D16) ? OK : ERR_NOTAVAILABLE;
    }

    Result checkDeviceMultiSampleType(uint32_t, DeviceType, Format, bool, MultiSample,
                                      uint32_t* quality) const override {
        // Multisampling is refused for every type, yet quality is still written so that the caller
        // never reads an unset value.
        if (quality) *quality = 0;
        return ERR_NOTAVAILABLE;
    }

    int getDesktopBitsPerPixel(uint32_t adapter) const override {
        SDL_DisplayMode m;
        if (adapter >= getAdapterCount() || SDL_GetDesktopDisplayMode(int(adapter), &m) != 0) return 0;
        // SDL counts only the used bits, so a four-byte format without alpha would report 24; it
        // is given as 32 here. RGB565 falls through and gives 16.
        if (SDL_BYTESPERPIXEL(m.format) == 4) return 32;
        return int(SDL_BITSPERPIXEL(m.format));
    }

    // On failure name and bounds are left as they were.
    bool getMonitor(uint32_t adapter, std::string& name, Rect& bounds) const override {
        SDL_Rect r;
        if (adapter >= getAdapterCount() || SDL_GetDisplayBounds(int(adapter), &r) != 0) return false;
        const char* n = SDL_GetDisplayName(int(adapter));
        name = n ? n : "display";
        // Right and bottom lie one past the last pixel: a display at x 1920 that is 1280 wide
        // gives left 1920 and right 3200.
        bounds = {r.x, r.y, r.x + r.w, r.y + r.h};
        return true;
    }

    Result createDevice(uint32_t adapter, DeviceType type, NativeWindow* window, uint32_t, PresentParameters& params,
                        Device** out) override {
        if (!out) return ERR_INVALIDCALL;
        *out = nullptr;
        // A context can only be made for a window created with the SDL_WINDOW_OPENGL flag. The
        // null test comes first because the flags are read from the window.
        if (adapter >= getAdapterCount() || !window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return ERR_INVALIDCALL;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) return ERR_NOTAVAILABLE;
        // GL calls act on the current context, so this comes before the device is built and
        // initialised.
        SDL_GL_MakeCurrent(window, context);
        auto* device = new GlDevice(window, context, params, type);
        std::string error;
        // The caller gets the device only after initialise() succeeds; on failure the reason is
        // logged and *out stays null.
        if (!device->initialise(&error)) {
            SDL_Log("device: %s", error.c_str());
            delete device;
            return ERR_NOTAVAILABLE;
        }
        *out = device;
        return OK;
    }
};

}  // namespace

// SDL's video subsystem must be running first, since the display queries depend on it; otherwise
// the result is null.
std::unique_ptr<System> createGlSystem() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    return std::make_unique<GlSystem>();
}

}  // namespace gfx
