/*
 * Lists the display adapters and their usable modes through a gfx::System, which may be null; both
 * lists are then empty.
 */
#include "DisplayInfo.h"

#include "platform/gfx/Device.h"

namespace config {

DisplayInfo::DisplayInfo(gfx::System* system) : m_system(system) {}

QStringList DisplayInfo::getAdapters() const {
    QStringList list;
    if (m_system == nullptr) return list;
    const std::uint32_t count = m_system->getAdapterCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        gfx::AdapterIdentifier id;
        const QString name =
            m_system->getAdapterIdentifier(i, id) == gfx::OK ? QString::fromUtf8(id.description) : QString();
        // A failed query still adds an entry with an empty name, so list positions stay equal to
        // adapter numbers.
        list << QStringLiteral("%1:%2").arg(i).arg(name);
    }
    return list;
}

std::vector<DisplayMode> DisplayInfo::getModes(int adapter) const {
    std::vector<DisplayMode> modes;
    if (m_system == nullptr || adapter < 0) return modes;
    const auto a = static_cast<std::uint32_t>(adapter);
    gfx::DisplayMode desktop;
    if (m_system->getAdapterDisplayMode(a, desktop) != gfx::OK || desktop.height == 0) return modes;
    // The ratio is cut to whole hundredths: 1920 x 1080 and 1366 x 768 both give 177 and match,
    // while 1280 x 1024 gives 125. Modes differing only in refresh rate are all kept.
    const std::uint32_t aspect = desktop.width * 100 / desktop.height;
    const std::uint32_t count = m_system->getAdapterModeCount(a, gfx::FMT_X8R8G8B8);
    for (std::uint32_t i = 0; i < count; ++i) {
        gfx::DisplayMode m;
        if (m_system->enumAdapterModes(a, gfx::FMT_X8R8G8B8, i, m) != gfx::OK || m.height == 0) continue;
        if (m.width * 100 / m.height != aspect) continue;
        modes.push_back({static_cast<int>(m.width), static_cast<int>(m.height), static_cast<int>(m.refreshRate)});
    }
    return modes;
}

}  // namespace config
