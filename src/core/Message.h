#pragma once
// The program-wide message box: information texts, and the fatal texts that
// end the program. Texts are Shift-JIS.
#include <cstddef>
#include <string_view>

struct SDL_Window;

class Message {
public:
    static constexpr std::size_t kBufferSize = 8192;

    Message();
    virtual ~Message();

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // The window the boxes belong to; none until start-up has the game window.
    void setOwner(SDL_Window* owner) { m_owner = owner; }
    SDL_Window* getOwner() const { return m_owner; }

    // A modal warning box with the buttons "閉じる" and "コピー".
    void showBox(std::string_view text, std::string_view caption);

    // The box captioned "ERROR", then the end of the process (exit code 1).
    [[noreturn]] void fatalText(std::string_view text);
    // printf-style text (at most 8,191 bytes), then fatalText.
    [[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Called with the text of every fatal report before anything else. The
    // fuzzing harnesses throw from it: input the game refuses as fatal is an
    // allowed outcome there, told apart from a crash. Null removes it.
    using FatalHook = void (*)(std::string_view text);
    static void setFatalHook(FatalHook hook);

    // printf-style text in a box captioned "INFO"; returns when it is closed.
    void info(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    SDL_Window* m_owner = nullptr;
    char m_buffer[kBufferSize];
};

// Made before main runs, after the main log; boxes before start-up gives it
// the window belong to no window.
extern Message g_message;

// Puts the text on the clipboard as plain text; nothing when that fails.
void copyToClipboard(std::string_view text);
