/*
 * Parses ini text into a map of sections, answers typed lookups from it and writes it back.
 * Loading and parsing fill the map directly, while setInt and setString first ask the listeners
 * and then go through set, which may trigger a save. Saving encodes values so that the parser can
 * read them again, so the encoder and the parser must be changed together. Listener removal during
 * a round of questions only blanks the slot, and the outermost round tidies the list.
 */
#include "core/TextProperty.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/PropertyListener.h"
#include "platform/Encoding.h"

namespace {

// Line ends count as blanks here, which lets the parser skip empty lines with the same loop as
// indentation.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

void storeValue(const IniStoreFunction& store, const std::string& section, const std::string& key,
                std::string&& value) {
    if (value.empty()) return;  // an empty value leaves an earlier one in place
    std::string::size_type at = 0;
    // Turns the two characters backslash and n into one line feed, the reverse of what encodeValue
    // writes.
    while ((at = value.find("\\n", at)) != std::string::npos) {
        value.replace(at, 2, "\n");
        ++at;
    }
    store(section, key, std::move(value));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int readHex(const std::string& text) {
    std::uint32_t value = 0;
    // Starts behind the "0x" that getInt has already checked. The shift is done unsigned, so
    // "0xFFFFFFFF" gives -1 and higher digits push the oldest ones out.
    for (std::size_t i = 2; i < text.size(); ++i) {
        int digit = hexValue(text[i]);
        if (digit < 0) break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<int>(value);
}

int readDecimal(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Out-of-range numbers stop at the int limits instead of wrapping: "99999999999" gives
    // INT_MAX.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The form in which save writes a value so that load reads back the same
// value. Values that read back as written are written unchanged.
std::string encodeValue(const std::string& value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        if (c == '\n') {
            text += "\\n";
        } else {
            text.push_back(c);
        }
    }
    // Unquoted, leading blanks would be skipped, a leading quote would be taken as the opening
    // one, and a CR would end the value. A quote further in does no harm, so a"b is written as it
    // is.
    bool needsQuotes = !text.empty() && (isBlank(text.front()) || isBlank(text.back()) || text.front() == '"' ||
                                         text.find('\r') != std::string::npos);
    if (!needsQuotes) return text;
    if (text.find('"') == std::string::npos) return '"' + text + '"';
    // A quoted value cannot hold a double quote: write the nearest value that
    // cannot disturb the lines after it.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // Leading quotes go as well as blanks, since one left in front would open a quoted value
    // running into the following lines. The value "a", quotes included, is written as a".
    std::size_t start = 0;
    while (start < text.size() && (isBlank(text[start]) || text[start] == '"')) ++start;
    return text.substr(start);
}

}  // namespace

// A single scan in which each pass of the main loop handles a section header, a comment or one key
// with its value. Values stored before a malformed line stay stored, because the parse just
// returns. Keys before the first header belong to the section with the empty name.
void parseIniText(const char* text, std::size_t length, bool storeUnterminated, const IniStoreFunction& store) {
    if (text == nullptr) return;
    const void* nul = std::memchr(text, '\0', length);
    const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
    std::string section;
    std::size_t i = 0;
    for (;;) {
        // Line start.
        while (i < end && isBlank(text[i])) ++i;
        if (i >= end) return;
        const char first = text[i];
        if (first == '[') {
            std::size_t close = i + 1;
            while (close < end && text[close] != ']') {
                if (isLineEnd(text[close])) return;  // malformed
                ++close;
            }
            if (close >= end) return;
            section.assign(text + i + 1, close - i - 1);
            // Scanning goes on right behind the bracket, so a key on the same line as the header
            // is read into that section.
            i = close + 1;
            continue;
        }
        if (first == '#') {
            while (i < end && !isLineEnd(text[i])) ++i;
            continue;
        }
        if (first == '=') return;  // malformed
        if (i + 1 >= end) return;  // a lone byte at the very end

        // Key: up to '=', blanks included.
        std::string key(1, first);
        ++i;
        for (;;) {
            if (i >= end) return;
            const char c = text[i];
            if (c == '=') break;
            if (isLineEnd(c)) return;  // malformed
            // 0x5B and 0x5D are also trail bytes of double-byte characters such as 0x81 0x5B, so a
            // bracket byte after 0x81 is accepted as part of the key. The key already holds one
            // byte, so i - 1 is in range.
            if ((c == '[' || c == ']') && static_cast<unsigned char>(text[i - 1]) != 0x81) return;
            key.push_back(c);
            ++i;
        }
        ++i;  // '='

        // Value.
        if (i < end && isLineEnd(text[i])) continue;  // empty: stores nothing
        while (i < end && isBlank(text[i])) ++i;
        if (i >= end) return;
        char endMarker = '\0';
        // A quoted value runs to the next quote, across line ends; an unquoted one stops at the
        // first CR or LF.
        if (text[i] == '"') {
            endMarker = '"';
            ++i;
        }
        const std::size_t valueStart = i;
        while (i < end && (endMarker == '"' ? text[i] != '"' : !isLineEnd(text[i]))) ++i;
        std::string value(text + valueStart, i - valueStart);
        // Reached by a last line without a line end as well as by a quote that is never closed.
        if (i >= end) {
            if (storeUnterminated) storeValue(store, section, key, std::move(value));
            return;
        }
        storeValue(store, section, key, std::move(value));
        ++i;  // past the closing quote or the line end
    }
}

TextProperty::TextProperty() = default;

// m_path is kept even when the load fails, so a later save can create the file.
TextProperty::TextProperty(const std::string& path) : m_path(path) { load(path); }

TextProperty::TextProperty(const char* buffer, std::size_t length) { parseBuffer(buffer, length); }

TextProperty::~TextProperty() = default;

int TextProperty::load(const std::string& path) {
    // Cleared before the file is opened, so a failed load does not leave old values behind. The
    // path given here does not become m_path, and autosave still writes to the constructor's path.
    m_sections.clear();
    std::ifstream in(platform::toNativePath(path), std::ios::binary);
    if (!in) return -1;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Only the CR of a pair is dropped; a lone CR stays and still ends an unquoted value.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(raw[i]);
    }
    parseBuffer(text.data(), text.size());
    return 0;
}

void TextProperty::parseBuffer(const char* buffer, std::size_t length) {
    m_sections.clear();
    parseIniText(buffer, length, true, [this](const std::string& section, const std::string& key, std::string&& value) {
        // A repeated key keeps its last non-empty value, and a section that appears twice is
        // merged. Listeners are not asked.
        m_sections[section][key] = std::move(value);
    });
}

const char* TextProperty::getString(const std::string& section, const std::string& key,
                                    const char* defaultValue) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return defaultValue;
    auto k = s->second.find(key);
    if (k == s->second.end()) return defaultValue;
    // Points into the stored string, with no copy made.
    return k->second.c_str();
}

int TextProperty::getInt(const std::string& section, const std::string& key, int defaultValue) const {
    // The null default tells an absent key from one whose text happens to read as 0.
    const char* value = getString(section, key, nullptr);
    if (value == nullptr) return defaultValue;
    std::string text(value);
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x') return readHex(text);
    return readDecimal(text);
}

float TextProperty::getFloat(const std::string& section, const std::string& key, float defaultValue) const {
    const char* value = getString(section, key, nullptr);
    if (value == nullptr) return defaultValue;
    return static_cast<float>(std::strtod(value, nullptr));
}

std::vector<std::string> TextProperty::getKeys(const std::string& section) {
    std::vector<std::string> keys;
    // The lookup inserts a missing section, which save then writes as a header without keys.
    for (const auto& entry : m_sections[section]) keys.push_back(entry.first);
    return keys;
}

void TextProperty::addListener(PropertyListener* listener) {
    // Null marks a removed slot in the list, so it is never registered. A listener added twice is
    // asked twice.
    if (listener != nullptr) m_listeners.push_back(listener);
}

void TextProperty::removeListener(PropertyListener* listener) {
    // Erasing during a round would shift later listeners under the running index and one could be
    // skipped, so the slot is only blanked.
    if (m_notifying > 0) {
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<PropertyListener*>(nullptr));
    } else {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }
}

void TextProperty::removeAllListeners() {
    if (m_notifying > 0) {
        std::fill(m_listeners.begin(), m_listeners.end(), nullptr);
    } else {
        m_listeners.clear();
    }
}

template <class Ask>
bool TextProperty::askListeners(Ask ask) {
    // A depth and not a flag, because a listener may itself call setInt or setString and start a
    // nested round.
    ++m_notifying;
    bool accepted = true;
    // By index: a listener may add or remove listeners while it is asked.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        PropertyListener* listener = m_listeners[i];
        if (listener != nullptr && !ask(listener)) accepted = false;
    }
    // Only the outermost round compacts the list; an inner one doing so would move slots the outer
    // loop has yet to visit.
    if (--m_notifying == 0) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    }
    return accepted;
}

void TextProperty::setInt(const std::string& section, const std::string& key, int value) {
    // Asked before the store changes, so a listener that reads the key still sees the old value.
    if (!askListeners([&](PropertyListener* l) { return l->onChangeInt(section, key, value); })) return;
    set(section, key, std::to_string(value));
}

void TextProperty::setString(const std::string& section, const std::string& key, const std::string& value) {
    if (!askListeners([&](PropertyListener* l) { return l->onChangeString(section, key, value.c_str()); })) return;
    set(section, key, value);
}

void TextProperty::set(const std::string& section, const std::string& key, const std::string& value) {
    m_sections[section][key] = value;
    // The new value stays in memory whatever the save returns.
    if (m_autoSave && !m_path.empty()) save(m_path);
}

int TextProperty::save(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(platform::toNativePath(path));
    fs::path temp = target;
    temp += ".tmp";
    {
        // The inner scope closes the stream before the rename, which Windows can refuse while the
        // file is open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return -1;
        for (const auto& [name, keys] : m_sections) {
            out << '[' << name << "]\r\n";
            for (const auto& [key, value] : keys) out << key << '=' << encodeValue(value) << "\r\n";
        }
        // Buffered data may fail only when it is written out, so the flush must come before the
        // check that decides whether to replace the target.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return -1;
        }
    }
    std::error_code error;
    fs::rename(temp, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return -1;
    }
    return 0;
}
