#include "FuzzInput.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/Message.h"
#include "platform/MessageBox.h"

namespace {

std::atomic<long> g_fatalCount{0};

void atEnd() {
    std::fprintf(stderr, "fatal inputs refused by the game: %ld\n", g_fatalCount.load());
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

[[noreturn]] void throwFatal(std::string_view text) { throw FatalInput{std::string(text)}; }

}  // namespace

void fuzzSetUp() {
    static const bool done = [] {
        Message::setFatalHook(throwFatal);
        platform::setMessageBoxHook(
            [](std::string_view, std::string_view) { return platform::MessageBoxButton::Close; });
        std::atexit(atEnd);
        return true;
    }();
    (void)done;
}

// Never destroyed: the handler that removes it runs at exit, after static objects may be gone.
const std::string& scratchFolder() {
    static const std::string* folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("mireva-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return new std::string(path.string());
    }();
    return *folder;
}

void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void countFatal() { ++g_fatalCount; }
