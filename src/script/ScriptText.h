#pragma once
// Byte-level text helpers of the script engine: the splits used by conditions,
// argument lookup, speakers and the "cgevent.ini" lists, and the trims the
// interpreter applies to its tokens. All texts are Shift-JIS bytes.

#include <string>
#include <string_view>
#include <vector>
#include "core/StringUtil.h"

// Each occurrence of delimiter ends a piece (possibly empty); the rest after the
// last occurrence is always the last piece. An empty delimiter gives the whole text.
std::vector<std::string> splitAtString(const std::string& text, const std::string& delimiter);

// Every byte that is one of separators ends a field; empty fields are kept,
// including a last empty one, so an empty text gives one empty field.
std::vector<std::string> splitAtAnyOf(const std::string& text, const char* separators);

// Appends the fields of text split at separator to out. A Shift-JIS lead byte
// takes the byte after it along and is never compared with the separator; the
// last field is appended only when it is not empty.
void splitSjisAtChar(const char* text, char separator, std::vector<std::string>& out);

// True for a byte the script reader accepts after a lead byte (0x40-0xFC, not 0x7F).
bool isSjisTrailByte(unsigned char c);

// Removes every byte of chars from both ends of text.
std::string trimBytes(std::string_view text, std::string_view chars);

// The white space of the script reader: space, TAB, LF, VT, FF and CR.
inline constexpr std::string_view kScriptWhiteSpace = " \t\n\v\f\r";
std::string trimWhiteSpace(std::string_view text);
