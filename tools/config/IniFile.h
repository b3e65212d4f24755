#pragma once
// One of the game's ini files ("config.ini", "key.cfg", "env.ini") as Shift-JIS
// text, edited in place. Values are read exactly as the game reads them (its own
// grammar, through TextProperty); a change rewrites only the value it changes,
// so comments, other sections, other keys and their escapes stay byte for byte.
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TextProperty;

namespace config {

class IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    enum class ReadState { Missing, Read, Unreadable };
    // Reads the file. When it is missing or cannot be read the text is empty
    // and every key missing; a file that exists but cannot be read must not be
    // written over, since its settings would be lost.
    ReadState load(const QString& path);
    // Takes an ini text held in memory.
    void setText(std::string text);
    const std::string& text() const { return m_text; }
    ReadState state() const { return m_state; }
    bool exists() const { return m_state != ReadState::Missing; }
    // Why the file could not be read, in words for the user.
    const QString& failure() const { return m_failure; }

    // Lines (from 1) that the game cannot read: keys before any section
    // header, and everything from where the game's reading stops. lastLine 0
    // means up to the end of the file.
    struct LineRange {
        int firstLine;
        int lastLine;
    };
    std::vector<LineRange> unreadableLines() const;

    // The value the game reads for the key; nothing when the game sees none.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // The game's integer reading: "0x" hexadecimal, else decimal (0 for text).
    int intValue(const std::string& section, const std::string& key, int defaultValue) const;
    // True when the key is written in the file with an empty value, which the
    // game reads as missing.
    bool hasEmptyValue(const std::string& section, const std::string& key) const;

    // Sets the key to a value written as it is (the caller quotes it when the
    // game's grammar needs that). The key's last line is rewritten; a new key
    // goes after the last line of its section, a new section at the end of
    // what the game reads.
    void setRaw(const std::string& section, const std::string& key, const std::string& written);
    void setInt(const std::string& section, const std::string& key, int value);
    // Text values are quoted only when the game would otherwise read them
    // differently (blanks at either end, a leading quote).
    void setText(const std::string& section, const std::string& key, const std::string& value);

    // Writing in two halves, so that two files can be checked before either
    // changes: the text goes to a new file beside path, which replace() then
    // puts in its place. Empty (or false) with the reason in error when it
    // cannot be written; the file at path is then untouched.
    QString writeBeside(const QString& path, QString* error) const;
    static bool replace(const QString& written, const QString& path, QString* error);

    // One key line as the game's grammar sees it, with its place in the text.
    struct Entry {
        std::string section;
        std::string key;
        std::string value;     // as read, before the game turns "\n" into a line end
        std::size_t keyStart;  // first byte of the key
        std::size_t valueEnd;  // past the value (and its closing quote)
        std::size_t lineEnd;   // past the line end, or the end of the text
        bool empty;            // the game stores nothing for it
    };
    struct Scan {
        std::vector<Entry> entries;
        // Section headers: name and the end of the header's line.
        std::vector<std::pair<std::string, std::size_t>> headers;
        std::vector<std::size_t> headerStarts;  // the '[' of each header
        // Where the tool's reading stops: where the game's grammar gives up,
        // or the key whose opening quote is never closed (the game would take
        // every line after it as that key's value).
        std::size_t end = 0;
    };
    // Scans an ini text the way the game's grammar reads it.
    static Scan scan(const std::string& text);

private:
    void reparse();
    std::string lineBreak() const;

    std::string m_text;
    ReadState m_state = ReadState::Missing;
    QString m_failure;
    std::unique_ptr<TextProperty> m_values;
};

}  // namespace config
