#pragma once
// Conversions between the game's Shift-JIS texts (code page 932) and the
// Unicode forms that the operating system, fonts and people on Linux read.
// Bytes that are not valid Shift-JIS become U+FFFD; nothing here ever fails
// on bad input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Shift-JIS to UTF-8 (file names on disk, logs, window title, boxes, stderr);
// the pairs of nativePathToSjis become their system bytes again.
std::string sjisToUtf8(std::string_view sjis);

// Shift-JIS to UTF-16 and UTF-32 (glyph rendering).
std::u16string sjisToUtf16(std::string_view sjis);
std::u32string sjisToUtf32(std::string_view sjis);

// UTF-8 to Shift-JIS. Returns nothing when the text holds a character that
// Shift-JIS cannot represent or a malformed UTF-8 sequence; badOffset (when
// given) then receives the byte offset of that character in the input.
std::optional<std::string> utf8ToSjis(std::string_view utf8, std::size_t* badOffset = nullptr);

// A name from the system (its own bytes, normally UTF-8) as a game path that
// keeps those bytes: what Shift-JIS can represent is converted, every other
// byte (and a backslash inside a name) travels in a reserved pair of the code
// page's user-defined rows (lead 0xF8 or 0xF9), which sjisToUtf8 and
// toNativePath turn back into the very same byte.
std::string nativePathToSjis(std::string_view native);

// A Shift-JIS path as the game writes it ("savedata\config.ini") turned into
// the name to open on this system: UTF-8, with '\' separators turned into '/'.
// Trail bytes 0x5C of double-byte characters ("ソ", "表") are not separators.
std::string toNativePath(std::string_view sjisPath);

}  // namespace platform
