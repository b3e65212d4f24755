#pragma once
// The frame-rate counter: the value's decimal digits from a digit sheet of 8
// columns by 4 rows (digit d at column d mod 8, row d div 8; "," at column 2
// and "-" at column 3 of row 1), each a white 16 x 16 quad from (10, 690).
// Nothing is drawn for image -1.
class DirectGraphic;

void drawFPS(DirectGraphic& graphic, int image, int value);
