#pragma once
// Plain-text logs: one line at a time, flushed at once. Lines are Shift-JIS
// inside the game and written to the file as UTF-8.
#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

class Logger {
public:
    // A log with a format buffer of bufferSize bytes, opened at path at once.
    Logger(const std::string& path, bool enabled, std::size_t bufferSize);
    // A log with a 65,536-byte format buffer and no file yet.
    explicit Logger(bool enabled);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Remembers the path and, when enabled, (re)creates the file there. A
    // file that cannot be created shows "LogFile open error" and ends the
    // process with exit code 1.
    void open(const std::string& path);

    // The text and a line feed; nothing when disabled or without a file.
    void writeLine(std::string_view text);

    // printf-style line into the log's buffer (cut at the buffer size, never
    // inside a double-byte character), then writeLine. Nothing at all is
    // formatted when the log is null or disabled.
    static void print(Logger* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The folder part of the path (empty when the path has none).
    std::string getDirectory() const;

    const std::string& getPath() const { return m_path; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    std::string m_path;
    std::unique_ptr<std::ofstream> m_stream;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferSize;
    bool m_enabled;
};

// The main log: made enabled with no file before main runs; start-up opens
// "log\main.log" and then sets its enabled flag from the configuration.
extern Logger g_mainLog;

// Writes a Shift-JIS text as it stands (no line feed added) to the debugger
// output, which is standard error here.
void debugOutput(std::string_view text);

// The length of the longest prefix of text, at most limit bytes, that does not
// end inside a Shift-JIS double-byte character.
std::size_t sjisCutLength(std::string_view text, std::size_t limit);
