#pragma once
// The debug log ("debug.log") and the objects that can write their state
// into it.
#include <memory>
#include <string>
#include <vector>

#include "core/Logger.h"

class DebugPrintListener {
public:
    virtual ~DebugPrintListener() = default;
    // Writes the listener's state into the log.
    virtual void print(Logger* log) = 0;
};

class DebugPrint {
public:
    static constexpr std::size_t kBufferSize = 2048;

    // Creates (empties) the log file at path.
    explicit DebugPrint(const std::string& path);
    virtual ~DebugPrint();

    DebugPrint(const DebugPrint&) = delete;
    DebugPrint& operator=(const DebugPrint&) = delete;

    // Listeners are not owned; one must be removed before it is destroyed.
    void addListener(DebugPrintListener* listener);
    void removeListener(DebugPrintListener* listener);

    Logger* getLogger() { return m_logger.get(); }
    const std::string& getPath() const { return m_path; }

private:
    std::vector<DebugPrintListener*> m_listeners;
    std::string m_path;
    std::unique_ptr<Logger> m_logger;
};
