#pragma once
// What every master table of the game shares: rows of text cells read from the
// "data" category, decimal cells, "#"-separated lists and the growth values.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;
using CsvRows = std::vector<CsvRow>;

// The six values that grow with the level, in the order every table and save
// block keeps them.
enum class Stat { Hp = 0, Mp = 1, Attack = 2, Defence = 3, Magic = 4, MagicResist = 5 };
constexpr std::size_t kStatCount = 6;
using StatArray = std::array<int, kStatCount>;

inline int& statOf(StatArray& values, Stat stat) { return values[static_cast<std::size_t>(stat)]; }
inline int statOf(const StatArray& values, Stat stat) { return values[static_cast<std::size_t>(stat)]; }

namespace mastertable {

// Reads the CSV table of category "data" into rows; false (rows untouched)
// when the file cannot be read, which leaves the caller's table empty.
bool read(const char* file, CsvRows& rows);

// The cell as a decimal integer (0 for a text, and for a cell the row lacks).
int number(const CsvRow& row, std::size_t column);
// The cell's text ("" for a cell the row lacks).
const std::string& text(const CsvRow& row, std::size_t column);
// The cell split at '#' into integers; "" is an empty list, an empty piece is 0.
std::vector<int> numberList(const CsvRow& row, std::size_t column);

// A value of the growth rule at a level: (modifier + 100) * (level * growth +
// base) / 100, truncated toward zero. The products are taken in 64 bits and the
// result narrowed to 32, so large tables cannot overflow on the way.
int levelValue(int modifier, int level, int growth, int base);

}  // namespace mastertable
