#pragma once
// Texts and small rules shared by the status menu's tabs.
#include <string>

class FlagValue;
class Mikata;

namespace statustext {

// What a tab that picks a member shows when the party has nobody in it.
extern const char kNoMemberText[];

// printf-style formatting into a string of any length.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The key of a member's face sprites: the character key, with "2" added for
// the first adventurer until the story flag that changes her look is set.
std::string faceKey(const Mikata& member, const FlagValue* flags);
// The experience the next level needs, or -1 at the top level or when the
// figure does not fit an int.
int nextLevelExp(int level);
// The text padded with full-width blanks to the given columns (one column a
// byte in Shift-JIS); an odd column left over is a half-width blank.
std::string padColumns(const std::string& text, int columns);
// The text cut to at most maxBytes without splitting a double-byte character.
std::string cutSjis(const std::string& text, std::size_t maxBytes);

}  // namespace statustext
