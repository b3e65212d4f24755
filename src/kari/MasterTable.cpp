/*
 * Turns CSV cells into typed values for the table loaders; a row shorter than expected yields
 * defaults instead of an out-of-range read.
 */
#include "kari/MasterTable.h"

#include <cstdint>

#include "core/FileManager.h"
#include "core/StringUtil.h"

namespace mastertable {

bool read(const char* file, CsvRows& rows) { return g_fileManager.readCsv("data", file, rows); }

int number(const CsvRow& row, std::size_t column) { return column < row.size() ? toInt(row[column]) : 0; }

const std::string& text(const CsvRow& row, std::size_t column) {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

std::vector<int> numberList(const CsvRow& row, std::size_t column) { return splitInts(text(row, column), '#'); }

int levelValue(int modifier, int level, int growth, int base) {
    const std::int64_t scaled = (static_cast<std::int64_t>(modifier) + 100) *
                                (static_cast<std::int64_t>(level) * growth + static_cast<std::int64_t>(base));
    // Dividing last keeps the fraction until the end: modifier 10, level 5, growth 3, base 20 give
    // 110 * 35 = 3850, so 38.
    return static_cast<int>(static_cast<std::int32_t>(scaled / 100));
}

}  // namespace mastertable
