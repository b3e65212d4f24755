/*
 * Parses ini text once into a map of sections and keys, then answers lookups from it.
 */
#include "core/PropertyIni.h"

#include "core/TextProperty.h"

PropertyIni::PropertyIni(const char* buffer, std::size_t length) {
    parseIniText(buffer, length, false,
                 [this](const std::string& section, const std::string& key, std::string&& value) {
                     // A later value for the same section and key replaces the earlier one.
                     m_sections[section][key] = std::move(value);
                 });
}

PropertyIni::~PropertyIni() = default;

const char* PropertyIni::get(const std::string& section, const std::string& key, const char* defaultValue) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return defaultValue;
    auto k = s->second.find(key);
    // Points into the store, so it is valid while this object lives.
    return k == s->second.end() ? defaultValue : k->second.c_str();
}
