#pragma once
// Numbers drawn from a digit sheet: ten columns of 0.1 of the sheet's width,
// the digits 0 to 9 in the top band (v 0 to 0.3), "," and "-" in the first two
// columns of the band below (v 0.3 to 0.6). Characters are height / 1.2 wide;
// with separators the number is moved right so that it stays centred on the
// same place as it grows, and a number shorter than the minimum digits is
// moved right by the missing ones.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Types.h"

class DirectGraphic;

// The text drawn for a value: decimal, with "," between groups of three
// digits when separators is set.
std::string numberText(int value, bool separators);

// The quads of the number, six pre-transformed white vertices each, as two
// triangles (top-left, top-right, bottom-left) and (bottom-left, top-right,
// bottom-right).
std::vector<gfx::ScreenVertex> layoutNumber(int x, int y, int value, int height, bool separators, int minimumDigits);

// Draws the number with the digit sheet of the image number.
void drawNumber(DirectGraphic& graphic, int imageNumber, int x, int y, int value, int height, bool separators,
                int minimumDigits);
