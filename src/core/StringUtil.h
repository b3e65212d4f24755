#pragma once
// Text helpers. Every std::string holds Shift-JIS bytes and every length is in
// bytes. Searches for separators and patterns step over double-byte
// characters, so a trail byte such as 0x5C in "ソ" never matches '\'.
#include <cstddef>
#include <string>
#include <vector>

// True for a byte that starts a double-byte Shift-JIS character.
inline bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length in bytes of the character at text[i] (1 or 2; 1 for a lead byte
// that ends the text).
inline std::size_t sjisCharLength(const std::string& text, std::size_t i) {
    return isSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Every separator ends a field; empty fields are kept and the last field is
// always appended ("" gives one empty field).
std::vector<std::string> splitString(const std::string& text, char separator);
// The same with a separator of several bytes; an empty separator gives the text whole.
std::vector<std::string> splitByString(const std::string& text, const std::string& separator);
// The fields of splitString read with toInt; an empty text gives no values.
std::vector<int> splitInts(const std::string& text, char separator);
// Replaces every occurrence of from (never searching inside inserted text) and
// returns how many were replaced; an empty from replaces nothing.
int replaceAll(std::string& text, const std::string& from, const std::string& to);

// The C library's atoi (leading blanks, a sign, digits); null gives 0.
int textToInt(const char* text);
int toInt(const std::string& text);
// Hexadecimal digits after an optional "0x", up to the first other character;
// 0 when there are none. Wraps beyond 32 bits.
int hexToInt(const std::string& text);

// The decimal form of the value, with full-width digits and "－" when fullWidth.
void intToText(int value, std::string& out, bool fullWidth);
// The decimal form with a separator before every group of three digits:
// "1,234", or full-width digits with "，" (the lower groups padded with "０").
// A negative value gets a plain '-' in front in both modes.
void intToGroupedText(int value, std::string& out, bool fullWidth);
// Pads the text towards width bytes with full-width blanks, ending with one
// half-width blank when the text's length is odd; in front when padInFront.
void padText(std::string& text, int width, bool padInFront);

// The characters before the first NUL, CR or LF.
std::string cutLine(const char* text);
// The same within the first size bytes at most.
std::string cutLine(const char* text, std::size_t size);
// The text without leading and trailing space characters.
std::string trimText(const std::string& text);
