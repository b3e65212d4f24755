/*
 * Formats printf-style text into one fixed member buffer and shows it in a message box; the fatal
 * forms then end the process. fatal formats and hands over to fatalText, where two flags sort out
 * repeated reports: a thread-local one for a thread already ending, an atomic one that lets only
 * the first thread show its box.
 */
#include "core/Message.h"

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/Logger.h"
#include "platform/MessageBox.h"

__attribute__((init_priority(201))) Message g_message;

namespace {

std::string_view formatInto(char* buffer, std::size_t size, const char* format, va_list args) {
    // The result is the length the whole text needs, so n can exceed the buffer; such text is cut
    // to size - 1 bytes, then to what sjisCutLength allows.
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) return {};
    std::string_view text(buffer, static_cast<std::size_t>(n));
    if (text.size() >= size) {
        text = std::string_view(buffer, size - 1);
        text = text.substr(0, sjisCutLength(text, text.size()));
    }
    return text;
}

std::atomic<bool> g_ending{false};
thread_local bool t_ending = false;

}  // namespace

Message::Message() { m_buffer[0] = '\0'; }

Message::~Message() { debugOutput("Message destruct\n"); }

void Message::showBox(std::string_view text, std::string_view caption) {
    platform::showMessageBox(text, caption, m_owner);
}

void Message::fatalText(std::string_view text) {
    if (t_ending) {
        // A second fatal report while this thread is already ending the
        // process (from a destructor run by exit): end at once.
        debugOutput(std::string(text) + "\n");
        std::_Exit(1);
    }
    t_ending = true;
    if (g_ending.exchange(true)) {
        // Another thread is showing its fatal box and will end the process.
        debugOutput(std::string(text) + "\n");
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(mutex);
        // Nothing notifies this; the loop holds the thread through spurious wake-ups until the
        // process ends.
        for (;;) never.wait(lock);
    }
    showBox(text, "ERROR");
    std::exit(1);
}

void Message::fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string_view text = formatInto(m_buffer, kBufferSize, format, args);
    va_end(args);
    fatalText(text);
}

void Message::info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Copied because the next info or fatal call overwrites m_buffer.
    std::string text(formatInto(m_buffer, kBufferSize, format, args));
    va_end(args);
    showBox(text, "INFO");
}

void copyToClipboard(std::string_view text) { platform::setClipboardText(text); }
