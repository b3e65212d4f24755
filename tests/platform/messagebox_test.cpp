/*
 * Drives the message box without a person to press its buttons: a hook stands in for the answer,
 * or the display is taken away so that the text goes to standard error. Cases that end the process
 * or change its environment run as death tests in a child.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace {
// In C++20 a u8 literal has type char8_t, which std::string does not accept; the cast keeps the
// UTF-8 bytes as they are.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
}  // namespace

TEST(MessageBox, CopyPutsTheTextOnTheClipboardAndKeepsTheBoxOpen) {
    std::vector<platform::MessageBoxButton> presses = {platform::MessageBoxButton::Copy,
                                                       platform::MessageBoxButton::Close};
    // Serves both as the index of the next answer and as the count of showings.
    std::size_t shown = 0;
    std::string seenCaption;
    platform::setMessageBoxHook([&](std::string_view text, std::string_view caption) {
        seenCaption = caption;
        return presses[shown++];
    });
    platform::showMessageBox("異常終了：セーブ", "ERROR");
    // The hook captures locals by reference, so it has to be removed before they go out of scope.
    platform::setMessageBoxHook(nullptr);

    EXPECT_EQ(shown, 2u);  // shown again after the copy
    EXPECT_EQ(seenCaption, "ERROR");
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip), utf8(u8"異常終了：セーブ"));
    // The clipboard text is a copy that the caller must free with SDL_free.
    SDL_free(clip);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(MessageBoxDeathTest, WithoutADisplayTheTextGoesToStandardError) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            platform::showMessageBox("セーブデータが壊れています", "ERROR");
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::HasSubstr(utf8(u8"ERROR: セーブデータが壊れています\n")));
}

// A box nobody answers gives way to SIGTERM: the call returns false instead of
// waiting for a button.
TEST(MessageBoxDeathTest, ASigtermGivesUpOnTheOpenBox) {
    EXPECT_EXIT(
        {
            platform::setMessageBoxHook([](std::string_view, std::string_view) {
                std::raise(SIGTERM);
                // The hook never gives an answer, so only the handling of the signal can end the
                // call.
                for (;;) pause();
                return platform::MessageBoxButton::Close;
            });
            std::exit(platform::showMessageBox("終了します", "INFO") ? 0 : 3);
        },
        testing::ExitedWithCode(3), "");
}
