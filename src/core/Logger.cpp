/*
 * Formats lines in a fixed buffer, converts them to UTF-8 and flushes each one to the file. print
 * hands its text to writeLine, and both do nothing while the log is disabled; an enabled log
 * without a file still formats, but writeLine drops the result. The flag must already be true when
 * open is called, since setting it later creates no file.
 */
#include "core/Logger.h"
#include "core/StringUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/Encoding.h"
#include "platform/MessageBox.h"

// Made before every other program-wide object and destroyed after them, so
// that their constructors and destructors may log.
__attribute__((init_priority(200))) Logger g_mainLog(true);

namespace {

constexpr std::size_t kDefaultBufferSize = 65536;

}  // namespace

// Walks from the start because a trail byte alone cannot be told from a single-byte character. For
// bytes 41 83 5C and limit 2, the pair at index 1 would end at 3, so the result is 1.
std::size_t sjisCutLength(std::string_view text, std::size_t limit) {
    if (limit > text.size()) limit = text.size();
    std::size_t i = 0;
    while (i < limit) {
        std::size_t width = isSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    return i;
}

void debugOutput(std::string_view text) {
    std::string utf8 = platform::sjisToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

Logger::Logger(const std::string& path, bool enabled, std::size_t bufferSize)
    : m_buffer(new char[bufferSize > 0 ? bufferSize : 1]),
      m_bufferSize(bufferSize > 0 ? bufferSize : 1),
      m_enabled(enabled) {
    open(path);
}

Logger::Logger(bool enabled)
    : m_buffer(new char[kDefaultBufferSize]), m_bufferSize(kDefaultBufferSize), m_enabled(enabled) {}

Logger::~Logger() {
    debugOutput("Logger::destruct start " + m_path + "\n");
    m_stream.reset();
    debugOutput("Logger::destruct end " + m_path + "\n");
}

void Logger::open(const std::string& path) {
    // Stored even when disabled, so getDirectory still works without a file.
    m_path = path;
    // Closes the previous file before the new one is opened; a disabled log therefore ends up with
    // no file at all.
    m_stream.reset();
    if (!m_enabled) return;
    auto stream = std::make_unique<std::ofstream>(platform::toNativePath(path),
                                                  std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream->is_open()) {
        platform::showMessageBox(path, "LogFile open error");
        std::exit(1);
    }
    m_stream = std::move(stream);
}

void Logger::writeLine(std::string_view text) {
    if (!m_enabled || !m_stream) return;
    std::string line = platform::sjisToUtf8(text);
    line.push_back('\n');
    m_stream->write(line.data(), static_cast<std::streamsize>(line.size()));
    m_stream->flush();
}

void Logger::print(Logger* log, const char* format, ...) {
    if (log == nullptr || !log->m_enabled) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(log->m_buffer.get(), log->m_bufferSize, format, args);
    va_end(args);
    if (n < 0) return;
    std::string_view text(log->m_buffer.get(), static_cast<std::size_t>(n));
    // vsnprintf returns the length the whole line needs, without its NUL: in a 2048-byte buffer a
    // result of 2048 has already lost one byte, hence >= and not >.
    if (text.size() >= log->m_bufferSize) {
        // Cut to what the buffer held, without half a character at the end.
        text = std::string_view(log->m_buffer.get(), log->m_bufferSize - 1);
        text = text.substr(0, sjisCutLength(text, text.size()));
    }
    log->writeLine(text);
}

std::string Logger::getDirectory() const {
    std::size_t end = 0;
    for (std::size_t i = 0; i < m_path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(m_path[i]);
        if (isSjisLeadByte(c)) {
            ++i;  // the trail byte may be 0x5C and is no separator
        } else if (c == '\\' || c == '/') {
            end = i + 1;
        }
    }
    // end is just past the last separator, so "log\main.log" gives "log\" with the separator kept.
    return m_path.substr(0, end);
}
