#pragma once
// A read-only ini store over a text in memory, with the grammar of
// TextProperty except that a value still unterminated when the text ends (a
// last line without a line end, an unclosed quote) is not stored.
#include <cstddef>
#include <string>
#include <unordered_map>

class PropertyIni {
public:
    // Parses the text; the buffer stays the caller's.
    PropertyIni(const char* buffer, std::size_t length);
    virtual ~PropertyIni();

    // The value, or the default when the section or key is absent.
    const char* get(const std::string& section, const std::string& key, const char* defaultValue) const;

private:
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_sections;
};
