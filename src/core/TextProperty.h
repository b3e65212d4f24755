#pragma once
// The ini store: sections of keys with Shift-JIS text values, typed getters
// with defaults, changes that every PropertyListener may refuse, and an
// optional save after every accepted change.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ConfigKeys.h"

class PropertyListener;

// The ini text grammar shared by TextProperty and PropertyIni. Calls store
// (section, key, value) for every value the text defines, in text order. The
// text ends at length or at a NUL byte; a malformed line ends the parse.
// storeUnterminated: whether a value still being read at the end of the text
// is stored.
using IniStoreFunction = std::function<void(const std::string& section, const std::string& key, std::string&& value)>;
void parseIniText(const char* text, std::size_t length, bool storeUnterminated, const IniStoreFunction& store);

class TextProperty {
public:
    using Section = std::map<std::string, std::string>;

    // An empty store with no path.
    TextProperty();
    // Loads the file at path (Shift-JIS name); a missing file leaves it empty.
    explicit TextProperty(const std::string& path);
    // Parses an ini text in memory; the path stays empty.
    TextProperty(const char* buffer, std::size_t length);
    virtual ~TextProperty();

    TextProperty(const TextProperty&) = delete;
    TextProperty& operator=(const TextProperty&) = delete;

    // Reads and parses the whole file (CR LF read as LF); -1 when it cannot
    // be opened (the store is then empty).
    int load(const std::string& path);
    // Empties the store, then parses the text.
    void parseBuffer(const char* buffer, std::size_t length);

    // The stored value (valid until that value changes), or the default.
    const char* getString(const std::string& section, const std::string& key, const char* defaultValue) const;
    // A value longer than two bytes that begins with "0x" is hexadecimal;
    // anything else is read as atoi does (0 for text without a number).
    int getInt(const std::string& section, const std::string& key, int defaultValue) const;
    float getFloat(const std::string& section, const std::string& key, float defaultValue) const;
    // The section's keys in ascending byte order; creates the section when absent.
    std::vector<std::string> getKeys(const std::string& section);

    const char* getString(const cfg::TextKey& k) const { return getString(k.section, k.key, k.defaultValue); }
    // The stored value cut to the key's range.
    int getInt(const cfg::IntKey& k) const {
        return std::clamp(getInt(k.section, k.key, k.defaultValue), k.minValue, k.maxValue);
    }

    // Listeners are asked in registration order and are not owned. A listener
    // must be removed before it is destroyed; removing one while the store is
    // asking its listeners is allowed (it is not asked after that).
    void addListener(PropertyListener* listener);
    void removeListener(PropertyListener* listener);
    void removeAllListeners();

    // Asks every listener (all of them, even after a refusal); when none
    // refused, stores the value through set.
    void setInt(const std::string& section, const std::string& key, int value);
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const cfg::IntKey& k, int value) { setInt(k.section, k.key, value); }
    void setString(const cfg::TextKey& k, const std::string& value) { setString(k.section, k.key, value); }

    // Stores the value without asking; saves when autosave is on and the
    // store has a path.
    void set(const std::string& section, const std::string& key, const std::string& value);

    // Writes the whole store (sections and keys in byte order, CR LF line
    // ends) to a temporary file beside path and renames it over path. 0, or
    // -1 when it cannot be written (path is then untouched).
    int save(const std::string& path);

    bool isAutoSave() const { return m_autoSave; }
    void setAutoSave(bool autoSave) { m_autoSave = autoSave; }
    const std::string& getPath() const { return m_path; }

private:
    template <class Ask>
    bool askListeners(Ask ask);

    std::map<std::string, Section> m_sections;
    std::vector<PropertyListener*> m_listeners;
    std::string m_path;
    bool m_autoSave = false;
    int m_notifying = 0;  // depth of listener rounds in progress
};
