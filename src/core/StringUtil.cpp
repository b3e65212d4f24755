/*
 * Splits, replaces, converts, pads and trims byte strings, keeping no state between calls.
 * Splitting and replacing share one search that advances by whole characters, and both resume it
 * at a character boundary. The number parsers stop at the first byte they cannot read instead of
 * reporting an error. Both number writers work from an unsigned magnitude and add the sign
 * themselves.
 */
#include "core/StringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Full-width characters in Shift-JIS.
constexpr char kFullBlank[] = "\x81\x40";  // "　"
constexpr char kFullMinus[] = "\x81\x7C";  // "－"
constexpr char kFullComma[] = "\x81\x43";  // "，"

// The position of the next occurrence of pattern at a character boundary at or
// after from, or npos.
std::size_t findAtBoundary(const std::string& text, const std::string& pattern, std::size_t from) {
    // The start must be the first byte of a character; starting on a trail byte could pair up the
    // following bytes wrongly. An empty pattern matches at once, so callers rule it out.
    for (std::size_t i = from; i < text.size(); i += sjisCharLength(text, i)) {
        if (text.compare(i, pattern.size(), pattern) == 0) return i;
    }
    return std::string::npos;
}

void appendFullWidthDigits(std::string& out, const char* digits) {
    for (const char* p = digits; *p != '\0'; ++p) {
        out += '\x82';
        // Full-width digits start at 0x82 0x4F for zero, so '7' becomes 0x82 0x56.
        out += static_cast<char>(0x4F + (*p - '0'));
    }
}

// The magnitude of a value as unsigned, safe for INT_MIN.
std::uint32_t magnitude(int value) {
    // Negating in unsigned arithmetic gives 2147483648 for INT_MIN, where -value would overflow
    // int.
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::string> splitString(const std::string& text, char separator) {
    return splitByString(text, std::string(1, separator));
}

std::vector<std::string> splitByString(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    // With an empty separator start would never advance, and the loop would not end for a
    // non-empty text.
    if (separator.empty()) {
        fields.push_back(text);
        return fields;
    }
    std::size_t start = 0;
    for (std::size_t at = findAtBoundary(text, separator, 0); at != std::string::npos;
         at = findAtBoundary(text, separator, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // When the text ends in a separator, start equals its size and substr yields the final empty
    // field: "a," gives "a" and "".
    fields.push_back(text.substr(start));
    return fields;
}

std::vector<int> splitInts(const std::string& text, char separator) {
    std::vector<int> values;
    // Without this check the single empty field of an empty text would be read as 0. Inner gaps do
    // count: "1,,3" gives 1, 0, 3.
    if (text.empty()) return values;
    for (const std::string& field : splitString(text, separator)) values.push_back(toInt(field));
    return values;
}

int replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return 0;
    int count = 0;
    for (std::size_t at = findAtBoundary(text, from, 0); at != std::string::npos;
         at = findAtBoundary(text, from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

int textToInt(const char* text) {
    if (text == nullptr) return 0;
    // atoi itself is undefined for values beyond int; this is what it does in practice.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

int toInt(const std::string& text) { return textToInt(text.c_str()); }

int hexToInt(const std::string& text) {
    std::size_t i = 0;
    // Only the lower-case prefix is skipped: "0X1F" stops at the X and gives 0.
    if (text.size() > 1 && text[0] == '0' && text[1] == 'x') i = 2;
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
        value = value * 16u + digit;
    }
    // Values with the top bit set come back negative: "FFFFFFFF" gives -1.
    return static_cast<int>(value);
}

void intToText(int value, std::string& out, bool fullWidth) {
    const std::string digits = std::to_string(magnitude(value));
    out.clear();
    if (!fullWidth) {
        if (value < 0) out += '-';
        out += digits;
        return;
    }
    if (value < 0) out += kFullMinus;
    appendFullWidthDigits(out, digits.c_str());
}

void intToGroupedText(int value, std::string& out, bool fullWidth) {
    std::uint32_t rest = magnitude(value);
    // Groups of three digits, lowest first.
    std::vector<std::uint32_t> groups;
    // The body runs at least once, so 0 still has a group. 1234567 is split into 567, 234 and 1,
    // then written from the last group back.
    do {
        groups.push_back(rest % 1000u);
        rest /= 1000u;
    } while (rest != 0);

    out.clear();
    if (value < 0) out += '-';
    char buf[16];
    for (std::size_t i = groups.size(); i-- > 0;) {
        const bool highest = i + 1 == groups.size();
        // Lower groups keep their leading zeros: 1005 is held as 5 and 1 and written as "1" and
        // "005".
        std::snprintf(buf, sizeof buf, highest ? "%u" : "%03u", groups[i]);
        if (!highest) {
            if (fullWidth) {
                out += kFullComma;
            } else {
                out += ',';
            }
        }
        if (fullWidth) {
            appendFullWidthDigits(out, buf);
        } else {
            out += buf;
        }
    }
}

// Length 4 and width 10 give three full-width blanks; length 5 gives two and a half-width one. The
// result can pass the width by a byte, as length 4 with width 9 ends at 10. An odd text gets its
// half-width blank even when it is already wide enough.
void padText(std::string& text, int width, bool padInFront) {
    const int length = static_cast<int>(text.size());
    std::string padding;
    if (length % 2 == 0) {
        for (int i = 0; i < (width - length + 1) / 2; ++i) padding += kFullBlank;
    } else {
        if (length + 1 < width) {
            for (int i = 0; i < (width - length) / 2; ++i) padding += kFullBlank;
        }
        padding += ' ';
    }
    text = padInFront ? padding + text : text + padding;
}

std::string cutLine(const char* text) {
    if (text == nullptr) return {};
    return std::string(text, std::strcspn(text, "\r\n"));
}

std::string cutLine(const char* text, std::size_t size) {
    if (text == nullptr) return {};
    std::size_t n = 0;
    while (n < size && text[n] != '\0' && text[n] != '\r' && text[n] != '\n') ++n;
    return std::string(text, n);
}

std::string trimText(const std::string& text) {
    // A Shift-JIS trail byte is never 0x20, so this byte search cannot cut a character in half.
    // Full-width blanks stay.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(begin, end - begin + 1);
}
