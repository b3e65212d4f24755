/*
 * Splits and trims byte strings for the script engine. The first two splits compare raw bytes,
 * while splitSjisAtChar steps over two-byte characters. The functions share no state and give back
 * copies, so the results do not depend on the input's lifetime.
 */
#include "script/ScriptText.h"

#include <cstring>

std::vector<std::string> splitAtString(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    // An empty delimiter would be found at start again and again without moving on, so the loop
    // would not end.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t hit = text.find(delimiter, start);
        if (hit == std::string::npos) break;
        pieces.push_back(text.substr(start, hit - start));
        start = hit + delimiter.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> splitAtAnyOf(const std::string& text, const char* separators) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        // strchr also finds the terminator of separators, so without the first test a NUL byte in
        // text would split a field.
        if (c != '\0' && std::strchr(separators, c) != nullptr) {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    fields.push_back(field);
    return fields;
}

bool isSjisTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

void splitSjisAtChar(const char* text, char separator, std::vector<std::string>& out) {
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    std::string field;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isSjisLeadByte(c)) {
            // With separator '\\' the pair 0x83 0x5C stays whole, although its second byte equals
            // the separator.
            field.push_back(text[i]);
            // A lone lead byte at the very end has no partner to take along.
            if (i + 1 < n) field.push_back(text[++i]);
        } else if (text[i] == separator) {
            out.push_back(field);
            field.clear();
        } else {
            field.push_back(text[i]);
        }
    }
    // "a,,b," gives "a", "" and "b".
    if (!field.empty()) out.push_back(field);
}

std::string trimBytes(std::string_view text, std::string_view chars) {
    size_t begin = text.find_first_not_of(chars);
    if (begin == std::string_view::npos) return std::string();
    size_t end = text.find_last_not_of(chars);
    return std::string(text.substr(begin, end - begin + 1));
}

std::string trimWhiteSpace(std::string_view text) { return trimBytes(text, kScriptWhiteSpace); }
