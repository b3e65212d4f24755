/*
 * Checks the text that InputLog makes from successive InputReading values, one line per frame.
 * Each line starts with a running frame number and then gives only the differences from the
 * reading before, so the order of calls on one log matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "input/InputLog.h"

namespace {

InputReading keysDown(std::initializer_list<int> keys) {
    InputReading r;
    for (int k : keys) r.keys[std::size_t(k)] = 0x80;
    return r;
}

InputReading pointer(int x, int y, bool left = false) {
    InputReading r;
    r.inWindow = true;
    r.x = x;
    r.y = y;
    r.left = left;
    return r;
}

// Presses come before releases, each group in rising code order whatever order the keys were set
// in: frame 6 sets c8 and 1c but prints 1c first, and "up 38" last.
TEST(InputLog, EachFrameLineNamesWhatChangedSinceTheFrameBefore) {
    InputLog log;
    const struct {
        InputReading reading;
        const char* line;
    } frames[] = {
        {InputReading{}, "1"},
        {keysDown({0x38}), "2 down 38"},
        {keysDown({0x38, 0x19}), "3 down 19"},
        {keysDown({0x38}), "4 up 19"},
        {keysDown({0x38}), "5"},
        {keysDown({0xC8, 0x1C}), "6 down 1c down c8 up 38"},
        {pointer(640, 300), "7 up 1c up c8 at 640,300"},
        {pointer(640, 300, true), "8 left down"},
        {pointer(641, 300), "9 at 641,300 left up"},
        {InputReading{}, "10 out"},
    };
    for (const auto& f : frames) EXPECT_EQ(log.line(f.reading), f.line);
}

TEST(InputLog, ButtonsAndTheWheelAreNamed) {
    InputLog log;
    InputReading r = pointer(10, 20);
    EXPECT_EQ(log.line(r), "1 at 10,20");
    r.right = r.x1 = r.x2 = true;
    r.wheel = -120;
    EXPECT_EQ(log.line(r), "2 right down x1 down x2 down wheel -120");
    // The wheel is each frame's own turn; nothing turned, nothing said.
    r.wheel = 0;
    EXPECT_EQ(log.line(r), "3");
    r.right = false;
    r.wheel = 240;
    EXPECT_EQ(log.line(r), "4 right up wheel 240");
}

TEST(InputLog, WritesOneLineAFrameToItsFile) {
    const std::string path = ::testing::TempDir() + "input_log_test.log";
    {
        // The log is destroyed at the end of this block, before the file is read back, so its
        // lines have been written out by then.
        InputLog log(path);
        log.frame(InputReading{});
        log.frame(keysDown({0x2C}));
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1\n2 down 2c\n");
}

}  // namespace
