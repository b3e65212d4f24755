/*
 * Opens the controllers, polls them into one state per pad and answers queries about them. The
 * size of m_states is the pad count, which stays fixed from open to close and bounds the index
 * checks below.
 */
#include "DirectJoypad.h"

namespace config {
namespace {

// The game's input device reads at most this many controllers.
constexpr int kMaxControllers = ::DirectJoypad::kMaxControllers;

}  // namespace

DirectJoypad::OpenResult DirectJoypad::open(int xz, int y) {
    close();
    // Integer division drops the remainder: 1005 gives a threshold of 100.
    m_mapping.thresholdX = m_mapping.thresholdZ = xz / 10;
    m_mapping.thresholdY = y / 10;
    if (!m_joysticks.open(kMaxControllers)) return OpenResult::Failed;
    m_states.assign(static_cast<std::size_t>(m_joysticks.count()), JoypadState{});
    m_lost.assign(m_states.size(), false);
    return m_states.empty() ? OpenResult::NoController : OpenResult::Ok;
}

void DirectJoypad::close() {
    m_joysticks.close();
    m_states.clear();
    m_lost.clear();
}

void DirectJoypad::poll() {
    if (m_states.empty()) return;
    m_joysticks.update();
    platform::JoystickReading r;
    for (int n = 0; n < getPadCount(); ++n) {
        const auto i = static_cast<std::size_t>(n);
        m_lost[i] = !m_joysticks.read(n, r);
        // A lost pad gets a neutral state, so no button stays pressed from the poll before.
        if (m_lost[i]) m_states[i] = JoypadState{};
        else m_mapping.fillState(r, m_joysticks.info(n).hats, m_states[i]);
    }
}

// The Z threshold keeps the value given to open.
void DirectJoypad::setSensitivity(int xy) {
    m_mapping.thresholdX = xy / 10;
    m_mapping.thresholdY = xy / 10;
}

bool DirectJoypad::isLost(int n) const { return n >= 0 && n < getPadCount() && m_lost[static_cast<std::size_t>(n)]; }

int DirectJoypad::getButtonCount(int n) const { return n >= 0 && n < getPadCount() ? m_joysticks.info(n).buttons : 0; }

int DirectJoypad::getPovCount(int n) const { return n >= 0 && n < getPadCount() ? m_joysticks.info(n).hats : 0; }

int DirectJoypad::axisCount(int n) const { return n >= 0 && n < getPadCount() ? m_joysticks.info(n).axes : 0; }

}  // namespace config
