/*
 * Checks the mapping between SDL scancodes and DIK key codes in both directions. A table of chosen
 * pairs pins the lookup from SDL, and a sweep over 256 DIK values checks that the reverse lookup
 * leads back to where it started. In both directions 0 stands for no counterpart, which is also
 * the answer for input out of range.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/KeyCodes.h"

using namespace platform;

TEST(InputKeyCodes, MapsSdlKeysToScanCodes) {
    struct Case {
        SDL_Scancode sdl;
        int dik;
    };
    const Case cases[] = {
        {SDL_SCANCODE_Z, DIK_Z},
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
        {SDL_SCANCODE_RETURN, DIK_RETURN},
        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_UP, DIK_UP},
        {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
        {SDL_SCANCODE_F4, DIK_F4},
        {SDL_SCANCODE_F12, DIK_F12},
        {SDL_SCANCODE_LALT, DIK_LMENU},
        {SDL_SCANCODE_RALT, DIK_RMENU},
        {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
        {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
        {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
        // Japanese keyboards.
        {SDL_SCANCODE_LANG5, DIK_KANJI},
        {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
        {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
        {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
        {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
        {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
        // No scan code.
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_AGAIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dikFromScancode(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
    // These two values sit just outside SDL's range, one below the first scancode and one past the
    // last.
    EXPECT_EQ(dikFromScancode(-1), 0);
    EXPECT_EQ(dikFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(InputKeyCodes, EveryScanCodeWithAKeyComesBackFromItsSdlKey) {
    int mapped = 0;
    for (int dik = 0; dik < 256; ++dik) {
        int sdl = scancodeFromDik(dik);
        if (sdl == 0) continue;
        ++mapped;
        EXPECT_EQ(dikFromScancode(sdl), dik) << std::hex << dik;
    }
    // The loop skips unmapped codes, so a reverse lookup that gave 0 for everything would pass it;
    // this lower bound catches that.
    EXPECT_GT(mapped, 100);
    EXPECT_EQ(scancodeFromDik(DIK_BACKSLASH), SDL_SCANCODE_BACKSLASH);
    EXPECT_EQ(scancodeFromDik(300), 0);
}
