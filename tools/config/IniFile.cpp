/*
 * Edits ini text in place by byte offsets. scan walks the text once and records headers and keys
 * with their positions; reparse hands the part before scan's stopping point to TextProperty, which
 * answers value and intValue. setRaw scans again, changes m_text at the offsets found, then
 * reparses, so offsets do not outlive an edit and m_values keeps step with m_text. load and
 * setText replace the whole text and reparse too. Saving takes two calls: writeBeside makes the
 * temporary file, and replace renames it over the real one.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FileFailure.h"
#include "core/TextProperty.h"

namespace config {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past the line break at pos (CR LF, LF or CR); pos when there is none.
std::size_t pastLineBreak(const std::string& text, std::size_t pos, std::size_t end) {
    if (pos >= end || !isLineEnd(text[pos])) return pos;
    if (text[pos] == '\r' && pos + 1 < end && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

std::size_t nextLineStart(const std::string& text, std::size_t pos, std::size_t end) {
    while (pos < end && !isLineEnd(text[pos])) ++pos;
    return pastLineBreak(text, pos, end);
}

// What TextProperty::load hands to the grammar: CR LF read as LF.
std::string withoutCrLf(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(raw[i]);
    }
    return text;
}

// The line (from 1) that holds the byte at pos.
int lineOf(const std::string& text, std::size_t pos) {
    int line = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

IniFile::IniFile() : m_values(std::make_unique<TextProperty>()) {}

// Defined here because the header only declares TextProperty, and unique_ptr needs the full type
// to delete it.
IniFile::~IniFile() = default;

IniFile::ReadState IniFile::load(const QString& path) {
    m_text.clear();
    m_failure.clear();
    const QFileInfo info(path);
    m_state = ReadState::Missing;
    // exists() is false for a link whose target is gone, so isSymLink() is asked too; such a file
    // ends as Unreadable, not Missing.
    if (info.exists() || info.isSymLink()) {
        QFile file(path);
        QByteArray bytes;
        // readAll() has no way to report an error, so error() is asked right after it; the comma
        // keeps that order within the condition.
        const bool read = !info.isDir() && file.open(QIODevice::ReadOnly) &&
                          (bytes = file.readAll(), file.error() == QFileDevice::NoError);
        m_state = read ? ReadState::Read : ReadState::Unreadable;
        if (read) m_text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        else m_failure = readFailure(path);
    }
    reparse();
    return m_state;
}

void IniFile::setText(std::string text) {
    m_text = std::move(text);
    m_state = ReadState::Read;
    m_failure.clear();
    reparse();
}

// Only what the scan accepts is read: a key whose quote never closes gives no
// value, so that the tool neither shows nor rewrites the lines it swallows.
void IniFile::reparse() {
    // The cut comes first, because scan's offsets count the bytes of m_text and dropping CRs would
    // shift them.
    const std::string text = withoutCrLf(m_text.substr(0, scan(m_text).end));
    m_values->parseBuffer(text.data(), text.size());
}

std::vector<IniFile::LineRange> IniFile::unreadableLines() const {
    std::vector<LineRange> ranges;
    const Scan s = scan(m_text);
    // Keys before the first section header land in a section nobody asks for.
    const auto sectioned =
        std::find_if(s.entries.begin(), s.entries.end(), [](const Entry& e) { return !e.section.empty(); });
    if (sectioned != s.entries.begin()) {
        const int first = lineOf(m_text, s.entries.front().keyStart);
        const int last = lineOf(m_text, std::prev(sectioned)->keyStart);
        // With no header at all the whole file is out of reach, hence 0; otherwise the range stops
        // at the last key of this leading run.
        ranges.push_back({first, sectioned == s.entries.end() && s.headers.empty() ? 0 : last});
    }
    std::size_t rest = s.end;
    while (rest < m_text.size() && isBlank(m_text[rest])) ++rest;
    if (rest < m_text.size() && (ranges.empty() || ranges.back().lastLine != 0)) {
        ranges.push_back({lineOf(m_text, s.end), 0});
    }
    return ranges;
}

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const {
    const char* v = m_values->getString(section, key, nullptr);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

int IniFile::intValue(const std::string& section, const std::string& key, int defaultValue) const {
    return m_values->getInt(section, key, defaultValue);
}

bool IniFile::hasEmptyValue(const std::string& section, const std::string& key) const {
    if (value(section, key)) return false;
    const Scan s = scan(m_text);
    return std::any_of(s.entries.begin(), s.entries.end(),
                       [&](const Entry& e) { return e.section == section && e.key == key; });
}

// Follows parseIniText step by step; where it gives up, the scan ends too.
IniFile::Scan IniFile::scan(const std::string& text) {
    Scan s;
    // A NUL byte ends the text for the scan, so unreadableLines reports the lines from there on.
    const void* nul = std::memchr(text.data(), '\0', text.size());
    const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
    s.end = end;
    std::string section;
    std::size_t i = 0;
    for (;;) {
        while (i < end && isBlank(text[i])) ++i;
        if (i >= end) return s;
        const std::size_t start = i;
        const char first = text[i];
        if (first == '[') {
            std::size_t close = i + 1;
            while (close < end && text[close] != ']' && !isLineEnd(text[close])) ++close;
            if (close >= end || text[close] != ']') {
                s.end = start;
                return s;
            }
            section.assign(text, i + 1, close - i - 1);
            s.headers.emplace_back(section, nextLineStart(text, close + 1, end));
            s.headerStarts.push_back(start);
            i = close + 1;
            continue;
        }
        if (first == '#') {
            while (i < end && !isLineEnd(text[i])) ++i;
            continue;
        }
        if (first == '=' || i + 1 >= end) {
            s.end = start;
            return s;
        }
        std::string key(1, first);
        ++i;
        for (;;) {
            if (i >= end || isLineEnd(text[i])) {
                s.end = start;
                return s;
            }
            const char c = text[i];
            if (c == '=') break;
            // In Shift-JIS the second byte of 'ー' (0x81 0x5B) has the value of '[', so a bracket
            // after 0x81 is part of the key; any other bracket ends the reading at this key's
            // start.
            if ((c == '[' || c == ']') && static_cast<unsigned char>(text[i - 1]) != 0x81) {
                s.end = start;
                return s;
            }
            key.push_back(c);
            ++i;
        }
        ++i;  // '='
        Entry e{section, key, {}, start, i, i, true};
        // A line end directly after '=' makes the value empty. After a blank, the skip below
        // crosses line ends too: "a= \nb=1" gives a the value "b=1".
        if (i < end && isLineEnd(text[i])) {
            e.lineEnd = pastLineBreak(text, i, end);
            s.entries.push_back(std::move(e));
            continue;
        }
        while (i < end && isBlank(text[i])) ++i;
        if (i >= end) {
            e.valueEnd = e.lineEnd = end;
            s.entries.push_back(std::move(e));
            return s;
        }
        const bool quoted = text[i] == '"';
        if (quoted) ++i;
        const std::size_t valueStart = i;
        while (i < end && (quoted ? text[i] != '"' : !isLineEnd(text[i]))) ++i;
        e.value.assign(text, valueStart, i - valueStart);
        e.empty = e.value.empty();
        // A quote left open is accepted when its value stays on the last line: a="x at the end of
        // the text gives x. Once the value spans a line break, the scan stops at this key's start,
        // before the lines it would take in.
        if (quoted && i >= end && e.value.find_first_of("\r\n") != std::string::npos) {
            s.end = start;
            return s;
        }
        if (i >= end) {
            e.valueEnd = e.lineEnd = end;
            s.entries.push_back(std::move(e));
            return s;
        }
        // valueEnd takes in the closing quote, so that setRaw replaces both quotes along with the
        // value.
        e.valueEnd = quoted ? i + 1 : i;
        e.lineEnd = nextLineStart(text, e.valueEnd, end);
        s.entries.push_back(std::move(e));
        ++i;
    }
}

std::string IniFile::lineBreak() const {
    if (m_text.find('\n') == std::string::npos) return "\r\n";  // the game writes CR LF
    return m_text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

void IniFile::setRaw(const std::string& section, const std::string& key, const std::string& written) {
    const Scan s = scan(m_text);
    const Entry* last = nullptr;
    for (const Entry& e : s.entries) {
        if (e.section == section && e.key == key) last = &e;
    }
    const std::string br = lineBreak();
    if (last != nullptr) {
        // Starts just after '=', so blanks before the old value go too: for "w= 640" with keyStart
        // 10 it is 12, valueEnd is 16, and four bytes are replaced.
        const std::size_t from = last->keyStart + key.size() + 1;
        m_text.replace(from, last->valueEnd - from, written);
        reparse();
        return;
    }
    std::size_t at = 0;
    bool inSection = false;
    for (const Entry& e : s.entries) {
        if (e.section == section) at = std::max(at, e.lineEnd), inSection = true;
    }
    // Headers count as well, so a section without keys is found; when a section is repeated, the
    // largest offset, in its last block, wins.
    for (const auto& [name, lineEnd] : s.headers) {
        if (name == section) at = std::max(at, lineEnd), inSection = true;
    }
    std::string insert = key + "=" + written + br;
    if (!inSection) {
        at = s.end;
        // Before lines the tool cannot read, a new section goes in front of
        // the header they belong to, so that they stay in their own section.
        if (s.end < m_text.size() && !s.headerStarts.empty() &&
            m_text.find_first_not_of(" \t\r\n", s.end) != std::string::npos) {
            at = s.headerStarts.back();
        }
        insert = "[" + section + "]" + br + insert;
    }
    // The last line may lack its line break: adding y=2 to "[a]\nx=1" inserts "\ny=2\n" at 7,
    // since the new key would otherwise join the old value.
    if (at > 0 && m_text[at - 1] != '\n' && m_text[at - 1] != '\r') insert = br + insert;
    m_text.insert(at, insert);
    reparse();
}

void IniFile::setInt(const std::string& section, const std::string& key, int value) {
    setRaw(section, key, std::to_string(value));
}

void IniFile::setText(const std::string& section, const std::string& key, const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '\n') text += "\\n";
        else if (c != '\r') text.push_back(c);
    }
    const bool needsQuotes = text.empty() || isBlank(text.front()) || isBlank(text.back()) || text.front() == '"';
    // A quoted value ends at the next quote, so a text that holds one is not wrapped.
    if (needsQuotes && text.find('"') == std::string::npos) text = '"' + text + '"';
    setRaw(section, key, text);
}

QString IniFile::writeBeside(const QString& path, QString* error) const {
    // Made in the same folder, so that replace() can rename it without crossing file systems;
    // until auto-remove is turned off, an early return deletes it.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(true);
    const auto size = static_cast<qint64>(m_text.size());
    if (!file.open() || file.write(m_text.data(), size) != size || !file.flush()) {
        if (error) *error = writeFailure(path, file.error());
        return {};
    }
    // The new file gets the old one's permissions, or those of a new file.
    const QFileInfo old(path);
    file.setPermissions(old.exists() ? old.permissions()
                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther);
    // From here the file outlives this object, and the caller has to pass it to replace() or
    // delete it.
    file.setAutoRemove(false);
    return file.fileName();
}

bool IniFile::replace(const QString& written, const QString& path, QString* error) {
    if (QFileInfo(path).isDir() ||
        std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        // RenameError keeps writeFailure from blaming a full disk; the temporary file is then
        // removed so that none is left beside path.
        if (error) *error = writeFailure(path, QFileDevice::RenameError);
        QFile::remove(written);
        return false;
    }
    return true;
}

}  // namespace config
