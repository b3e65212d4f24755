// DirectGraphic report: what the adapter and device can do, for the log.
#include "graphics/DirectGraphic.h"

#include <cstdio>

#include "core/FatalError.h"

using namespace gfx;

// Builds a text of one fact per line about the graphics adapter and returns it, without changing
// the renderer. One local helper formats and appends a line; a second runs the format checks, once
// for the 32-bit display format and once for the 16-bit one. Capabilities come from the hardware
// device type, or from the reference type if that query fails, and a fatal error is raised only if
// both fail or the adapter cannot be identified.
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
    // The lines share one buffer: snprintf cuts a longer one at 1023 characters instead of
    // overrunning it, and the newline is added afterwards, so it survives the cut.
    auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        out += line;
        out += '\n';
    };
    add("VideoCard Driver\t%s", id.driver);
    add("VideoCard Description\t%s", id.description);
    add("VideoCard DeviceName\t%s", id.deviceName);
    // Only the low 32 bits of the driver version are reported. The casts match %lu whether long
    // has 32 or 64 bits.
    add("%s\t%lu", "VideoCard DriverVersion", static_cast<unsigned long>(id.driverVersion & 0xFFFFFFFFU));
    add("%s\t%lu", "VideoCard VendorId", static_cast<unsigned long>(id.vendorId));
    add("%s\t%lu", "VideoCard DeviceId", static_cast<unsigned long>(id.deviceId));
    add("%s\t%lu", "VideoCard SubSysId", static_cast<unsigned long>(id.subSysId));
    add("%s\t%lu", "VideoCard Revision", static_cast<unsigned long>(id.revision));
    add("%s\t%lu", "VideoCard DeviceIdentifier", static_cast<unsigned long>(id.deviceIdentifier[0]));
    add("%s\t%lu", "VideoCard WHQLLevel", static_cast<unsigned long>(id.whqlLevel));

    // Texture and render-target support depend on the display format, so the caller passes it in.
    // A refused format gets no line; the number in brackets is its place in the list.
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
        // Starts at 0, so the line below has a value to print even if the query fails without
        // setting one.
        uint32_t quality = 0;
        m_system->checkDeviceMultiSampleType(m_adapter, DEVTYPE_HAL, adapterFormat, false, MULTISAMPLE_NONE, &quality);
        add("MultiSampleLevel:%d", int(quality));
    };
    // The count is printed before the modes, and modes that cannot be read are skipped, so fewer
    // lines than the count may follow.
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

    // HAL is the fallback text for a type that none of the three tests matches.
    const char* type = caps.deviceType == DEVTYPE_REF       ? "D3DDEVTYPE_REF"
                       : caps.deviceType == DEVTYPE_SW      ? "D3DDEVTYPE_SW"
                       : caps.deviceType == DEVTYPE_NULLREF ? "D3DDEVTYPE_NULLREF"
                                                            : "D3DDEVTYPE_HAL";
    add("DeviceType\t%s", type);
    // Capability flags get a line only when set, so a missing line means the flag is clear.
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
    // The minor version sits in the low byte and the major one in the next: 0xFFFF0300 prints 3.0,
    // and the masks drop the upper half, which marks the shader kind.
    add("VertexShaderVersion %d.%d", int((caps.vertexShaderVersion >> 8) & 0xFF), int(caps.vertexShaderVersion & 0xFF));
    add("PixelShaderVersion %d.%d", int((caps.pixelShaderVersion >> 8) & 0xFF), int(caps.pixelShaderVersion & 0xFF));
    // Here the adapters are all gone through, while the rest of the report concerns m_adapter
    // alone.
    for (uint32_t a = 0; a < m_system->getAdapterCount(); ++a) {
        std::string name;
        Rect r;
        if (m_system->getMonitor(a, name, r)) add("%s %d,%d-%d,%d", name.c_str(), r.left, r.top, r.right, r.bottom);
    }
    return out;
}
