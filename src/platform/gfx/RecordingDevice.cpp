/*
 * Acts as a graphics device without drawing: calls are checked, passed as text to log() and
 * applied to stored state, and draws are kept as copies of their vertices. RecordingSystem answers
 * adapter questions from its own fields and creates the device. Textures, surfaces, buffers and
 * effects derive from RecObject, which tells the device when they appear and go; that feeds the
 * default-pool count reset() checks. Resources also clear their bindings when destroyed. The
 * device's setters log before they validate, so refused calls are logged too. Of the device's
 * methods, only getRenderTargetData and stretchRect write pixels.
 */
#include "platform/gfx/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/gfx/PixelFormat.h"

namespace gfx {

namespace {

// Joins a call name and its numbers with single spaces, so drawPrimitive with 4, 0 and 2 becomes
// "drawPrimitive 4 0 2". countCalls relies on the space after the name.
std::string line(const char* name, std::initializer_list<long long> args) {
    std::string s = name;
    for (long long a : args) s += " " + std::to_string(a);
    return s;
}

// Objects made by a recording device; told when the device goes away first.
class RecObject {
public:
    RecObject(RecordingDevice* device, Pool pool);
    virtual ~RecObject();
    // Called when the device is destroyed first. With m_device null, the object's destructor and
    // note() leave the device alone.
    void orphan() { m_device = nullptr; }

protected:
    RecordingDevice* m_device;
    Pool m_pool;
};

// One set of live objects per device, created empty on first request. The key stays after the
// device is gone, but forgetRegistry has emptied its set by then, so a later device at the same
// address starts clean.
std::unordered_set<RecObject*>& registry(RecordingDevice* d) {
    static std::unordered_map<RecordingDevice*, std::unordered_set<RecObject*>> all;
    return all[d];
}
void forgetRegistry(RecordingDevice* d);

RecObject::RecObject(RecordingDevice* device, Pool pool) : m_device(device), m_pool(pool) {
    registry(m_device).insert(this);
    m_device->objectMade(m_pool);
}
// Undoes the constructor's bookkeeping. The pool is remembered in m_pool so that the count raised
// by objectMade is the one lowered here. An orphaned object must skip both steps, as its device no
// longer exists.
RecObject::~RecObject() {
    if (m_device) {
        registry(m_device).erase(this);
        m_device->objectGone(m_pool);
    }
}

class RecSurface : public MemorySurface, public RecObject {
public:
    RecSurface(RecordingDevice* device, uint32_t w, uint32_t h, Format f, Pool pool, uint32_t usage)
        : MemorySurface(w, h, f, pool, usage, RTYPE_SURFACE, true), RecObject(device, pool) {}
    ~RecSurface() override {
        // The binding is dropped here because m_device belongs to the RecObject base, which
        // outlives this destructor body. The cast matters: forget() compares raw addresses, and
        // with two base classes the Surface part need not start where the RecSurface does.
        if (m_device) m_device->forget(static_cast<Surface*>(this));
    }
};

class RecTexture : public Texture, public RecObject {
public:
    RecTexture(RecordingDevice* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f, Pool pool)
        : RecObject(device, pool) {
        // Zero levels asks for the full chain down to 1 x 1. For 256 x 64 the loop halves 256
        // eight times, giving 9 levels; the shorter side is held at 1 once it runs out.
        if (levels == 0) {
            levels = 1;
            for (uint32_t s = std::max(w, h); s > 1; s >>= 1) ++levels;
        }
        for (uint32_t i = 0; i < levels; ++i)
            m_levels.push_back(std::make_unique<MemorySurface>(std::max(1u, w >> i), std::max(1u, h >> i), f, pool,
                                                               usage, RTYPE_TEXTURE, false));
    }
    ~RecTexture() override {
        if (!m_device) return;
        m_device->forget(static_cast<Texture*>(this));
        // Any level may be bound as the render target, so each one is forgotten as well as the
        // texture. The levels are plain MemorySurface objects, not RecObjects, so a texture counts
        // as one live object however many levels it has.
        for (auto& l : m_levels) m_device->forget(static_cast<Surface*>(l.get()));
    }
    void release() override { delete this; }
    SurfaceDesc getLevelDesc(uint32_t level) const override {
        return level < m_levels.size() ? m_levels[level]->getDesc() : SurfaceDesc{};
    }
    uint32_t getLevelCount() const override { return uint32_t(m_levels.size()); }
    Result getSurfaceLevel(uint32_t level, Surface** out) override {
        if (!out || level >= m_levels.size()) return ERR_INVALIDCALL;
        *out = m_levels[level].get();
        return OK;
    }
    Result lockRect(uint32_t level, LockedRect& out, const Rect* area, uint32_t flags) override {
        // Render target textures cannot be locked. Looking at level 0 is enough, since all levels
        // are created with the same usage.
        if (level >= m_levels.size() || (getLevelDesc(0).usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
        return m_levels[level]->lockRect(out, area, flags);
    }
    Result unlockRect(uint32_t level) override {
        return level < m_levels.size() ? m_levels[level]->unlockRect() : ERR_INVALIDCALL;
    }
    bool owns(const Surface* s) const {
        return std::any_of(m_levels.begin(), m_levels.end(), [&](const auto& l) { return l.get() == s; });
    }

private:
    std::vector<std::unique_ptr<MemorySurface>> m_levels;
};

class RecVertexBuffer : public VertexBuffer, public RecObject {
public:
    RecVertexBuffer(RecordingDevice* device, uint32_t length, uint32_t fvf, Pool pool)
        : RecObject(device, pool), m_data(length, 0), m_fvf(fvf) {}
    ~RecVertexBuffer() override {
        if (m_device) m_device->forget(static_cast<VertexBuffer*>(this));
    }
    void release() override { delete this; }
    uint32_t getLength() const override { return uint32_t(m_data.size()); }
    uint32_t getFVF() const override { return m_fvf; }
    Pool getPool() const override { return m_pool; }
    Result lock(uint32_t offset, uint32_t size, void** out, uint32_t) override {
        if (!out || m_locked || offset > m_data.size()) return ERR_INVALIDCALL;
        // Size 0 means the rest of the buffer. The next check compares with the space left after
        // offset instead of adding the two, so a huge size cannot wrap: in 100 bytes, offset 96
        // with size 8 fails because 8 > 4. One lock may be open at a time.
        if (size == 0) size = uint32_t(m_data.size()) - offset;
        if (size > m_data.size() - offset) return ERR_INVALIDCALL;
        m_locked = true;
        *out = m_data.data() + offset;
        return OK;
    }
    Result unlock() override {
        if (!m_locked) return ERR_INVALIDCALL;
        m_locked = false;
        return OK;
    }
    const uint8_t* data() const { return m_data.data(); }

private:
    std::vector<uint8_t> m_data;
    uint32_t m_fvf;
    bool m_locked = false;
};

class RecEffect : public Effect, public RecObject {
public:
    // Effects are registered in the managed pool, so a live effect does not block reset().
    RecEffect(RecordingDevice* device, std::vector<std::string> techniques)
        : RecObject(device, POOL_MANAGED), m_techniques(std::move(techniques)) {}
    void release() override { delete this; }
    Result setTechnique(const char* name) override {
        // An unknown technique is refused without a note, unlike setVector and beginPass, which
        // note the call and then report the error.
        if (!name || std::find(m_techniques.begin(), m_techniques.end(), name) == m_techniques.end())
            return ERR_INVALIDCALL;
        note(std::string("effect.setTechnique ") + name);
        return OK;
    }
    Result setVector(const char* name, const Vector4& v) override {
        char buf[160];
        std::snprintf(buf, sizeof buf, "effect.setVector %s %g %g %g %g", name ? name : "", v.x, v.y, v.z, v.w);
        note(buf);
        return name ? OK : ERR_INVALIDCALL;
    }
    Result begin(uint32_t* passes, uint32_t) override {
        // An effect has exactly one pass, which is why beginPass accepts only 0.
        if (passes) *passes = 1;
        note("effect.begin");
        return OK;
    }
    Result beginPass(uint32_t pass) override {
        note("effect.beginPass " + std::to_string(pass));
        return pass == 0 ? OK : ERR_INVALIDCALL;
    }
    Result endPass() override {
        note("effect.endPass");
        return OK;
    }
    Result end() override {
        note("effect.end");
        return OK;
    }
    Result onLostDevice() override {
        note("effect.onLostDevice");
        return OK;
    }
    Result onResetDevice() override {
        note("effect.onResetDevice");
        return OK;
    }

private:
    void note(const std::string& s) {
        if (m_device) m_device->calls.push_back(s);
    }
    std::vector<std::string> m_techniques;
};

void forgetRegistry(RecordingDevice* d) {
    auto& set = registry(d);
    // orphan() changes only the object and not the set, so the set can be walked while it runs.
    for (RecObject* o : set) o->orphan();
    set.clear();
}

}  // namespace

// ----- system ----------------------------------------------------------------

RecordingSystem::RecordingSystem() {
    modes32 = {{640, 480, 60, FMT_X8R8G8B8}, {1280, 720, 60, FMT_X8R8G8B8}, {1920, 1080, 60, FMT_X8R8G8B8}};
    modes16 = {{1280, 720, 60, FMT_R5G6B5}};
    caps.textureCaps = PTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
    caps.textureFilterCaps = PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MAGFPOINT |
                             PTFILTERCAPS_MAGFLINEAR | PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    caps.maxTextureWidth = caps.maxTextureHeight = 4096;
    caps.maxTextureRepeat = 8192;
    caps.maxAnisotropy = 16;
    caps.maxPrimitiveCount = 0xFFFFF;
    caps.vertexShaderVersion = vertexShaderVersion(3, 0);
    caps.pixelShaderVersion = pixelShaderVersion(3, 0);
}

Result RecordingSystem::getAdapterDisplayMode(uint32_t adapter, DisplayMode& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    out = desktop;
    return OK;
}

uint32_t RecordingSystem::getAdapterModeCount(uint32_t adapter, Format format) const {
    if (adapter != 0) return 0;
    return uint32_t(format == FMT_X8R8G8B8 ? modes32.size() : format == FMT_R5G6B5 ? modes16.size() : 0);
}

Result RecordingSystem::enumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode& out) const {
    const auto& list = format == FMT_X8R8G8B8 ? modes32 : modes16;
    // The line above falls back to the 16-bit list for any format other than FMT_X8R8G8B8, so the
    // format has to be tested here too. This keeps the result in step with getAdapterModeCount,
    // which reports 0 modes for other formats.
    if (adapter != 0 || (format != FMT_X8R8G8B8 && format != FMT_R5G6B5) || index >= list.size())
        return ERR_INVALIDCALL;
    out = list[index];
    return OK;
}

Result RecordingSystem::getAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    out = AdapterIdentifier{};
    std::snprintf(out.driver, sizeof out.driver, "recording");
    std::snprintf(out.description, sizeof out.description, "recording device");
    std::snprintf(out.deviceName, sizeof out.deviceName, "display0");
    return OK;
}

Result RecordingSystem::getDeviceCaps(uint32_t adapter, DeviceType type, Caps& out) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    out = caps;
    out.deviceType = type;
    return OK;
}

Result RecordingSystem::checkDeviceFormat(uint32_t adapter, DeviceType, Format adapterFormat, uint32_t usage,
                                          ResourceType, Format check) const {
    if (adapter != 0) return ERR_INVALIDCALL;
    if (adapterFormat != FMT_X8R8G8B8 && adapterFormat != FMT_R5G6B5) return ERR_NOTAVAILABLE;
    // The usage decides which test applies, with depth first. Depth formats depend on the depth24
    // and depth16 switches, render targets need a format with a whole number of bytes per pixel,
    // which rules out the DXT ones, and anything else only has to be a known colour format.
    if (usage & USAGE_DEPTHSTENCIL)
        return (check == FMT_D24S8 && depth24) || (check == FMT_D16 && depth16) ? OK : ERR_NOTAVAILABLE;
    if (usage & USAGE_RENDERTARGET) return bytesPerPixel(check) ? OK : ERR_NOTAVAILABLE;
    return isKnownColorFormat(check) ? OK : ERR_NOTAVAILABLE;
}

Result RecordingSystem::checkDepthStencilMatch(uint32_t, DeviceType, Format, Format, Format depth) const {
    return (depth == FMT_D24S8 && depth24) || (depth == FMT_D16 && depth16) ? OK : ERR_NOTAVAILABLE;
}

Result RecordingSystem::checkDeviceMultiSampleType(uint32_t, DeviceType, Format, bool, MultiSample,
                                                   uint32_t* quality) const {
    // A quality of 0 stands for no multisampling support. It is stored even when the answer is
    // ERR_NOTAVAILABLE.
    if (quality) *quality = multiSampleQuality;
    return multiSampleQuality ? OK : ERR_NOTAVAILABLE;
}

bool RecordingSystem::getMonitor(uint32_t adapter, std::string& name, Rect& bounds) const {
    if (adapter != 0) return false;
    name = "display0";
    bounds = {0, 0, int32_t(desktop.width), int32_t(desktop.height)};
    return true;
}

Result RecordingSystem::createDevice(uint32_t adapter, DeviceType type, NativeWindow*, uint32_t flags,
                                     PresentParameters& params, Device** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // The flags are noted before any check on the adapter or the flags, so failed attempts are on
    // record too. Any overlap with failingCreateFlags makes creation fail, which lets a caller's
    // fallback to other flags be exercised.
    createAttempts.push_back(flags);
    if (adapter != 0) return ERR_INVALIDCALL;
    if (flags & failingCreateFlags) return ERR_NOTAVAILABLE;
    Caps c = caps;
    c.deviceType = type;
    auto* device = new RecordingDevice(params, c);
    // lastDevice and *out are the same pointer; lastDevice keeps the concrete type within reach.
    lastDevice = device;
    *out = device;
    return OK;
}

// ----- device ----------------------------------------------------------------

RecordingDevice::RecordingDevice(const PresentParameters& params, const Caps& caps) : m_params(params), m_caps(caps) {
    // A plain MemorySurface, not a RecSurface, so it is missing from the default-pool count. Were
    // it counted, reset() would always be refused. Zero sizes become 1, and FMT_UNKNOWN becomes
    // FMT_X8R8G8B8.
    m_backBuffer = new MemorySurface(std::max(1u, params.backBufferWidth), std::max(1u, params.backBufferHeight),
                                     params.backBufferFormat == FMT_UNKNOWN ? FMT_X8R8G8B8 : params.backBufferFormat,
                                     POOL_DEFAULT, USAGE_RENDERTARGET, RTYPE_SURFACE, false);
    m_renderTarget = m_backBuffer;
    m_state.setDefaults(false);
    m_state.viewport = {0, 0, m_backBuffer->getDesc().width, m_backBuffer->getDesc().height, 0, 1};
}

RecordingDevice::~RecordingDevice() {
    // Objects may outlive the device, so they are cut loose here before it is gone.
    forgetRegistry(this);
    delete m_backBuffer;
}

void RecordingDevice::objectMade(Pool pool) {
    ++m_live;
    if (pool == POOL_DEFAULT) m_defaultPool.add();
}

void RecordingDevice::objectGone(Pool pool) {
    --m_live;
    if (pool == POOL_DEFAULT) m_defaultPool.remove();
}

// Called by an object as it is destroyed, with the address of the interface it was bound through.
// Texture, stream and depth become unbound, but the render target falls back to the back buffer so
// there is always one. The viewport is left as it was.
void RecordingDevice::forget(const void* object) {
    if (m_texture == object) m_texture = nullptr;
    if (m_stream == object) m_stream = nullptr;
    if (m_depth == object) m_depth = nullptr;
    if (m_renderTarget == object) m_renderTarget = m_backBuffer;
}

size_t RecordingDevice::countCalls(const std::string& prefix) const {
    // Matches whole names: "setTexture" counts "setTexture 0" but not "setTextureStageState 0 1
    // 4". A prefix may include arguments, as in "setTexture 0".
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c == prefix || c.rfind(prefix + " ", 0) == 0; }));
}

Result RecordingDevice::testCooperativeLevel() {
    log("testCooperativeLevel");
    return m_lost;
}

Result RecordingDevice::reset(const PresentParameters& params) {
    log("reset");
    // A device that is still lost cannot be reset; with any other value of m_lost the reset goes
    // ahead and sets it to OK.
    if (m_lost == ERR_DEVICELOST) return ERR_DEVICELOST;
    // Default-pool objects have to be released first, depth surfaces included, and no scene may be
    // open. A refusal here changes nothing, and resets counts only the calls that get past it.
    if (m_defaultPool.count() > 0 || m_inScene) return ERR_INVALIDCALL;
    ++resets;
    m_lost = OK;
    m_params = params;
    const Format f = params.backBufferFormat == FMT_UNKNOWN ? FMT_X8R8G8B8 : params.backBufferFormat;
    // Pointers handed out earlier by getBackBuffer go stale here. The bindings and state are
    // cleared below, so callers must set them again after a reset.
    delete m_backBuffer;
    m_backBuffer = new MemorySurface(std::max(1u, params.backBufferWidth), std::max(1u, params.backBufferHeight), f,
                                     POOL_DEFAULT, USAGE_RENDERTARGET, RTYPE_SURFACE, false);
    m_renderTarget = m_backBuffer;
    m_depth = nullptr;
    m_texture = nullptr;
    m_stream = nullptr;
    m_state.setDefaults(params.enableAutoDepthStencil != 0);
    m_state.viewport = {0, 0, m_backBuffer->getDesc().width, m_backBuffer->getDesc().height, 0, 1};
    return OK;
}

Result RecordingDevice::present() {
    log("present");
    if (m_inScene) return ERR_INVALIDCALL;
    // Queued results are used up one per call, and they win over m_lost. Once the queue is empty,
    // any m_lost value other than OK is reported as ERR_DEVICELOST. Only successful calls raise
    // presents.
    if (!presentResults.empty()) {
        const Result r = presentResults.front();
        presentResults.pop_front();
        if (succeeded(r)) ++presents;
        return r;
    }
    if (m_lost != OK) return ERR_DEVICELOST;
    ++presents;
    return OK;
}

Result RecordingDevice::beginScene() {
    log("beginScene");
    if (m_inScene) return ERR_INVALIDCALL;
    m_inScene = true;
    return OK;
}

Result RecordingDevice::endScene() {
    log("endScene");
    if (!m_inScene) return ERR_INVALIDCALL;
    m_inScene = false;
    return OK;
}

Result RecordingDevice::evictManagedResources() {
    log("evictManagedResources");
    return OK;
}

Result RecordingDevice::createTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f, Pool pool,
                                      Texture** out) {
    log(line("createTexture", {w, h, levels, usage, f, pool}));
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // Sizes are limited by the caps the device was created with, and render targets must be in the
    // default pool, so they have to be released before reset().
    if (w == 0 || h == 0 || w > m_caps.maxTextureWidth || h > m_caps.maxTextureHeight || !isKnownColorFormat(f) ||
        ((usage & USAGE_RENDERTARGET) && pool != POOL_DEFAULT)) {
        return ERR_INVALIDCALL;
    }
    *out = new RecTexture(this, w, h, levels, usage, f, pool);
    return OK;
}

Result RecordingDevice::createOffscreenPlainSurface(uint32_t w, uint32_t h, Format f, Pool pool, Surface** out) {
    log(line("createOffscreenPlainSurface", {w, h, f, pool}));
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (w == 0 || h == 0 || !isKnownColorFormat(f) || pool != POOL_SYSTEMMEM) return ERR_INVALIDCALL;
    *out = new RecSurface(this, w, h, f, pool, 0);
    return OK;
}

Result RecordingDevice::createDepthStencilSurface(uint32_t w, uint32_t h, Format f, MultiSample, uint32_t, bool,
                                                  Surface** out) {
    log(line("createDepthStencilSurface", {w, h, f}));
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // The requested size and format are checked and logged, but the object made is a 1 x 1 colour
    // surface. What counts is its usage, which setDepthStencilSurface looks for, and its pool,
    // which makes reset() wait for its release.
    if (w == 0 || h == 0 || (f != FMT_D24S8 && f != FMT_D16)) return ERR_INVALIDCALL;
    // Depth values are not kept; the surface stands for the object.
    *out = new RecSurface(this, 1, 1, FMT_A8R8G8B8, POOL_DEFAULT, USAGE_DEPTHSTENCIL);
    return OK;
}

Result RecordingDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                           VertexBuffer** out) {
    log(line("createVertexBuffer", {length, usage, fvf, pool}));
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0) return ERR_INVALIDCALL;
    *out = new RecVertexBuffer(this, length, fvf, pool);
    return OK;
}

Result RecordingDevice::createEffect(const char* text, size_t length, Effect** out, std::string* errors) {
    log("createEffect");
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    // The text is taken by length, so it needs no terminator. A null text becomes an empty source
    // and fails below for lack of a technique.
    const std::string source(text ? text : "", text ? length : 0);
    std::vector<std::string> techniques;
    for (size_t pos = source.find("#pragma technique("); pos != std::string::npos;
         pos = source.find("#pragma technique(", pos + 1)) {
        const size_t start = pos + 18, end = source.find(')', start);
        if (end != std::string::npos) techniques.push_back(source.substr(start, end - start));
    }
    if (techniques.empty()) {
        if (errors) *errors = "no \"#pragma technique(NAME)\" line";
        return ERR_INVALIDDATA;
    }
    *out = new RecEffect(this, std::move(techniques));
    return OK;
}

Result RecordingDevice::getBackBuffer(uint32_t, uint32_t index, BackBufferType, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = m_backBuffer;
    return OK;
}

Result RecordingDevice::getRenderTarget(uint32_t index, Surface** out) {
    if (!out || index != 0) return ERR_INVALIDCALL;
    *out = m_renderTarget;
    return OK;
}

Result RecordingDevice::setRenderTarget(uint32_t index, Surface* target) {
    log("setRenderTarget");
    if (index != 0 || !target || !(target->getDesc().usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    m_renderTarget = target;
    // Binding a target resets the viewport to cover all of it, so a custom viewport has to be set
    // after this call.
    m_state.viewport = {0, 0, target->getDesc().width, target->getDesc().height, 0, 1};
    return OK;
}

Result RecordingDevice::getDepthStencilSurface(Surface** out) {
    if (!out) return ERR_INVALIDCALL;
    *out = m_depth;
    return m_depth ? OK : ERR_NOTFOUND;
}

Result RecordingDevice::setDepthStencilSurface(Surface* depth) {
    log(depth ? "setDepthStencilSurface" : "setDepthStencilSurface none");
    // Null is allowed and unbinds the depth surface, after which clear() refuses the depth and
    // stencil flags.
    if (depth && !(depth->getDesc().usage & USAGE_DEPTHSTENCIL)) return ERR_INVALIDCALL;
    m_depth = depth;
    return OK;
}

Result RecordingDevice::getRenderTargetData(Surface* target, Surface* dest) {
    log("getRenderTargetData");
    auto* src = dynamic_cast<MemorySurface*>(target);
    auto* dst = dynamic_cast<MemorySurface*>(dest);
    if (!src || !dst || !(src->getDesc().usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    const SurfaceDesc sd = src->getDesc(), dd = dst->getDesc();
    // The copy below moves rows as they are, using the source's pitch for both surfaces, so it can
    // neither scale nor convert.
    if (sd.width != dd.width || sd.height != dd.height || sd.format != dd.format) return ERR_INVALIDCALL;
    std::memcpy(dst->data(), src->data(), size_t(src->pitch()) * sd.height);
    return OK;
}

// The pixels are copied with the nearest source pixel whatever the filter: tests
// look at where a copy lands, not at how it is smoothed.
Result RecordingDevice::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                                    TextureFilter filter) {
    auto* src = dynamic_cast<MemorySurface*>(source);
    auto* dst = dynamic_cast<MemorySurface*>(dest);
    Rect from, to;
    const Result r = src && dst ? checkStretch(src->getDesc(), sourceRect, dst->getDesc(), destRect, filter, from, to)
                                : ERR_INVALIDCALL;
    // Logged after the check so that the line shows the rectangles it worked out, and before the
    // return so that a refused call is logged too.
    log(line("stretchRect",
             {from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom, filter}));
    if (failed(r)) return r;
    const Format sf = src->getDesc().format, df = dst->getDesc().format;
    const uint32_t sb = bytesPerPixel(sf), db = bytesPerPixel(df);
    const int64_t fw = from.right - from.left, fh = from.bottom - from.top;
    const int64_t tw = to.right - to.left, th = to.bottom - to.top;
    for (int64_t y = 0; y < th; ++y) {
        // Samples at the centre of each target row. Shrinking 4 rows to 2 reads rows 1 and 3;
        // growing 2 rows to 4 reads 0, 0, 1, 1. Doubling both sides keeps this in whole numbers,
        // and columns work the same way.
        const int64_t sy = from.top + (2 * y + 1) * fh / (2 * th);
        for (int64_t x = 0; x < tw; ++x) {
            const int64_t sx = from.left + (2 * x + 1) * fw / (2 * tw);
            const uint32_t argb = toArgb(sf, src->data() + size_t(sy) * src->pitch() + size_t(sx) * sb);
            fromArgb(df, argb, dst->data() + size_t(to.top + y) * dst->pitch() + size_t(to.left + x) * db);
        }
    }
    return OK;
}

Result RecordingDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    log(line("clear", {flags, color, static_cast<long long>(z), stencil}));
    // At least one of the three lowest flag bits must be set and no other. The call is only
    // checked and logged; no surface is filled. z is logged as a whole number, so 0.5 appears as
    // 0.
    if (!flags || (flags & ~7U)) return ERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !m_depth) return ERR_INVALIDCALL;
    return OK;
}

Result RecordingDevice::setViewport(const Viewport& v) {
    log(line("setViewport", {v.x, v.y, v.width, v.height}));
    if (v.width == 0 || v.height == 0) return ERR_INVALIDCALL;
    m_state.viewport = v;
    return OK;
}

Result RecordingDevice::setRenderState(RenderState s, uint32_t value) {
    log(line("setRenderState", {s, value}));
    // The value doubles as an index into m_state.render, so it has to pass this test before the
    // write. The getters make the same kind of check but add nothing to the log.
    if (!StateBlock::validRenderState(s)) return ERR_INVALIDCALL;
    m_state.render[s] = value;
    return OK;
}

Result RecordingDevice::getRenderState(RenderState s, uint32_t* value) const {
    if (!StateBlock::validRenderState(s) || !value) return ERR_INVALIDCALL;
    *value = m_state.render[s];
    return OK;
}

Result RecordingDevice::setTextureStageState(uint32_t stage, TextureStageState t, uint32_t value) {
    log(line("setTextureStageState", {stage, t, value}));
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT) return ERR_INVALIDCALL;
    m_state.stage[stage][t] = value;
    return OK;
}

Result RecordingDevice::getTextureStageState(uint32_t stage, TextureStageState t, uint32_t* value) const {
    if (stage >= STAGE_COUNT || t >= STAGE_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = m_state.stage[stage][t];
    return OK;
}

Result RecordingDevice::setSamplerState(uint32_t sampler, SamplerState t, uint32_t value) {
    log(line("setSamplerState", {sampler, t, value}));
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT) return ERR_INVALIDCALL;
    m_state.sampler[sampler][t] = value;
    return OK;
}

Result RecordingDevice::getSamplerState(uint32_t sampler, SamplerState t, uint32_t* value) const {
    if (sampler >= SAMPLER_COUNT || t >= SAMPLER_STATE_COUNT || !value) return ERR_INVALIDCALL;
    *value = m_state.sampler[sampler][t];
    return OK;
}

Result RecordingDevice::setTexture(uint32_t stage, Texture* texture) {
    log(texture ? line("setTexture", {stage}) : line("setTexture", {stage}) + " none");
    if (stage >= STAGE_COUNT) return ERR_INVALIDCALL;
    // Only the stage 0 texture is remembered for recorded draws; the other valid stages are
    // accepted and logged.
    if (stage == 0) m_texture = texture;
    return OK;
}

Result RecordingDevice::setTransform(TransformType t, const Matrix& m) {
    log(line("setTransform", {t}));
    // transform() returns null for a transform it has no slot for, and that becomes the error.
    Matrix* slot = m_state.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    *slot = m;
    return OK;
}

Result RecordingDevice::getTransform(TransformType t, Matrix& out) const {
    const Matrix* slot = m_state.transform(t);
    if (!slot) return ERR_INVALIDCALL;
    out = *slot;
    return OK;
}

Result RecordingDevice::setFVF(uint32_t fvf) {
    log(line("setFVF", {fvf}));
    if (fvfStride(fvf) == 0) return ERR_INVALIDCALL;
    m_state.fvf = fvf;
    return OK;
}

Result RecordingDevice::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    log(line("setStreamSource", {stream, offset, stride}));
    // Only stream 0 exists. Offset and stride are stored unchecked; drawPrimitive tests them
    // against the buffer length. A null buffer unbinds the stream, and later drawPrimitive calls
    // then fail.
    if (stream != 0) return ERR_INVALIDCALL;
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    return OK;
}

Result RecordingDevice::record(PrimitiveType type, uint32_t count, const uint8_t* data, uint32_t stride) {
    if (!m_state.fvf) return ERR_INVALIDCALL;
    RecordedDraw d;
    d.type = type;
    d.primitives = count;
    d.fvf = m_state.fvf;
    d.stride = stride;
    // The vertices are copied, so a draw keeps what it was given even if the buffer is refilled or
    // destroyed later. The data must cover the full vertex count times stride; drawPrimitive
    // checks this for its buffer, drawPrimitiveUP takes it from the caller.
    d.vertices.assign(data, data + size_t(primitiveVertexCount(type, count)) * stride);
    d.texture = m_texture;
    d.target = m_renderTarget;
    d.colorOp = m_state.stage[0][TSS_COLOROP];
    draws.push_back(std::move(d));
    return OK;
}

Result RecordingDevice::drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
    log(line("drawPrimitive", {type, start, count}));
    auto* vb = dynamic_cast<RecVertexBuffer*>(m_stream);
    if (!vb || !m_streamStride) return ERR_INVALIDCALL;
    // 64-bit arithmetic keeps large values from wrapping past the length check. With offset 40,
    // stride 20, start 2 and three vertices, the range is bytes 80 to 140, so the buffer must hold
    // at least 140 bytes. start counts vertices, not primitives.
    const uint64_t begin = uint64_t(m_streamOffset) + uint64_t(start) * m_streamStride;
    const uint64_t end = begin + uint64_t(primitiveVertexCount(type, count)) * m_streamStride;
    if (end > vb->getLength()) return ERR_INVALIDCALL;
    return record(type, count, vb->data() + begin, m_streamStride);
}

Result RecordingDevice::drawPrimitiveUP(PrimitiveType type, uint32_t count, const void* data, uint32_t stride) {
    log(line("drawPrimitiveUP", {type, count, stride}));
    if (!data || !stride) return ERR_INVALIDCALL;
    // Draws straight from the caller's memory; the stream source is neither used nor changed, but
    // a vertex format must have been set with setFVF.
    return record(type, count, static_cast<const uint8_t*>(data), stride);
}

}  // namespace gfx
