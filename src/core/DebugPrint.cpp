/*
 * Opens the logger with the object and keeps a plain list of listeners; null is ignored, and a
 * listener added twice stays listed twice until one removal drops both.
 */
#include "core/DebugPrint.h"

#include <algorithm>

DebugPrint::DebugPrint(const std::string& path)
    : m_path(path), m_logger(std::make_unique<Logger>(path, true, kBufferSize)) {}

DebugPrint::~DebugPrint() = default;

void DebugPrint::addListener(DebugPrintListener* listener) {
    if (listener != nullptr) m_listeners.push_back(listener);
}

void DebugPrint::removeListener(DebugPrintListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
