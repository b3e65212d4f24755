#include "platform/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One iconv descriptor for the length of a conversion. Opening one per call
// keeps the functions safe on every thread and during static destruction.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

std::u32string decodeSjis(std::string_view in) {
    std::u32string out;
    if (in.empty()) return out;
    out.reserve(in.size());
    Converter conv("UTF-32LE", "CP932");
    if (!conv.ok()) {
        // Without the code page only ASCII can be trusted.
        for (unsigned char c : in) out.push_back(c < 0x80 ? char32_t(c) : kReplacement);
        return out;
    }
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outp = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t r = iconv(conv.get(), &inp, &inLeft, &outp, &outLeft);
        int err = errno;
        std::size_t produced = sizeof buffer - outLeft;
        for (std::size_t i = 0; i + 4 <= produced; i += 4) {
            auto b = reinterpret_cast<const unsigned char*>(buffer + i);
            out.push_back(char32_t(b[0]) | char32_t(b[1]) << 8 | char32_t(b[2]) << 16 | char32_t(b[3]) << 24);
        }
        if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
        // An invalid byte, or a lead byte cut off by the end: replace that one
        // byte and go on with the next.
        out.push_back(kReplacement);
        ++inp;
        --inLeft;
        conv.reset();
    }
    return out;
}

bool validCodePoint(char32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

void appendUtf8(std::string& out, char32_t c) {
    if (!validCodePoint(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// A system byte that Shift-JIS cannot carry travels in two user-defined rows
// of the code page: lead 0xF8 or 0xF9, the byte's number as the trail.
constexpr unsigned char kEscapeLead = 0xF8;
constexpr int kTrailsPerRow = 188;  // 0x40-0x7E and 0x80-0xFC

bool isSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void appendEscaped(std::string& out, unsigned char byte) {
    const int row = byte / kTrailsPerRow, index = byte % kTrailsPerRow;
    out.push_back(char(kEscapeLead + row));
    out.push_back(char(index < 63 ? 0x40 + index : 0x80 + (index - 63)));
}

// The byte an escape pair at i stands for, or -1 when there is none.
int escapedByte(std::string_view text, std::size_t i) {
    if (i + 1 >= text.size()) return -1;
    const unsigned char lead = static_cast<unsigned char>(text[i]), trail = static_cast<unsigned char>(text[i + 1]);
    if (lead != kEscapeLead && lead != kEscapeLead + 1) return -1;
    int index;
    if (trail >= 0x40 && trail <= 0x7E) {
        index = trail - 0x40;
    } else if (trail >= 0x80 && trail <= 0xFC) {
        index = trail - 0x80 + 63;
    } else {
        return -1;
    }
    const int byte = (lead - kEscapeLead) * kTrailsPerRow + index;
    return byte <= 0xFF ? byte : -1;
}

// The length of the UTF-8 sequence at i, or 0 when it is malformed.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// One character's Shift-JIS form when it can carry it unchanged through a game
// path: no separator in disguise, nothing that reads as an escape.
std::optional<std::string> pathCharacter(std::string_view utf8) {
    if (utf8 == "\\") return std::nullopt;
    std::optional<std::string> sjis = utf8ToSjis(utf8);
    if (!sjis || sjis->empty() || escapedByte(*sjis, 0) >= 0) return std::nullopt;
    return sjis;
}

// Shift-JIS to UTF-8 with the escaped system bytes put back; with
// `separators` every real backslash becomes '/' (an escaped one stays).
std::string decodeKeepingEscapes(std::string_view sjis, bool separators) {
    std::string out;
    out.reserve(sjis.size() + sjis.size() / 2);
    std::size_t runStart = 0;
    auto flushRun = [&](std::size_t end) {
        for (char32_t c : decodeSjis(sjis.substr(runStart, end - runStart)))
            appendUtf8(out, separators && c == U'\\' ? U'/' : c);
    };
    for (std::size_t i = 0; i < sjis.size();) {
        const int byte = escapedByte(sjis, i);
        if (byte >= 0) {
            flushRun(i);
            out.push_back(char(byte));
            i += 2;
            runStart = i;
        } else {
            i += isSjisLead(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        }
    }
    flushRun(sjis.size());
    return out;
}

}  // namespace

std::string sjisToUtf8(std::string_view sjis) { return decodeKeepingEscapes(sjis, false); }

std::string nativePathToSjis(std::string_view native) {
    std::string out;
    out.reserve(native.size());
    for (std::size_t i = 0; i < native.size();) {
        const std::size_t n = utf8SequenceLength(native, i);
        const std::optional<std::string> sjis = n == 0 ? std::nullopt : pathCharacter(native.substr(i, n));
        if (sjis) {
            out += *sjis;
        } else {
            for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k)
                appendEscaped(out, static_cast<unsigned char>(native[i + k]));
        }
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

std::u16string sjisToUtf16(std::string_view sjis) {
    std::u16string out;
    out.reserve(sjis.size());
    for (char32_t c : decodeSjis(sjis)) {
        if (!validCodePoint(c)) c = kReplacement;
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::u32string sjisToUtf32(std::string_view sjis) { return decodeSjis(sjis); }

std::optional<std::string> utf8ToSjis(std::string_view utf8, std::size_t* badOffset) {
    std::string out;
    if (utf8.empty()) return out;
    Converter conv("CP932", "UTF-8");
    if (!conv.ok()) {
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            if (static_cast<unsigned char>(utf8[i]) >= 0x80) {
                if (badOffset) *badOffset = i;
                return std::nullopt;
            }
        }
        return std::string(utf8);
    }
    out.reserve(utf8.size());
    char* inp = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outp = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t r = iconv(conv.get(), &inp, &inLeft, &outp, &outLeft);
        int err = errno;
        out.append(buffer, sizeof buffer - outLeft);
        if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
        if (badOffset) *badOffset = static_cast<std::size_t>(inp - utf8.data());
        return std::nullopt;
    }
    return out;
}

std::string toNativePath(std::string_view sjisPath) { return decodeKeepingEscapes(sjisPath, true); }

}  // namespace platform
