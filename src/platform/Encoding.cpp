#include "platform/Encoding.h"

#include <iconv.h>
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

}  // namespace

std::string sjisToUtf8(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() + sjis.size() / 2);
    for (char32_t c : decodeSjis(sjis)) appendUtf8(out, c);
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

std::string toNativePath(std::string_view sjisPath) {
    // After the conversion every 0x5C byte is a real backslash.
    std::string path = sjisToUtf8(sjisPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

}  // namespace platform
