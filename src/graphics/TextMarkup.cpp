/*
 * Turns marked-up text into placed glyphs. layoutMarkup walks the string once with a pen, a
 * current size and a current colour; tags change size and colour through three separate stacks,
 * and each drawn character is appended with the state in force at that moment. The number readers
 * for tag arguments have no failure result, so an argument without digits counts as 0.
 * utf16ToCodePoints yields text of the kind the layout reads.
 */
#include "graphics/TextMarkup.h"

#include <algorithm>
#include <climits>

namespace {

bool isSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// wcstoul with base 16: leading blanks, an optional sign and "0x", then hex
// digits up to the first other character; too large a value gives the
// largest one. Read as an unsigned 32-bit colour.
uint32_t readHex(std::u32string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const char32_t c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = int(c - '0');
        else if (c >= 'a' && c <= 'f') digit = int(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = int(c - 'A' + 10);
        else break;
        // The cap at 2^32 marks an overflow and keeps the next value * 16 well inside 64 bits,
        // however many digits follow.
        value = std::min<uint64_t>(value * 16 + digit, 0xFFFFFFFFULL + 1);
    }
    if (value > 0xFFFFFFFFULL) return 0xFFFFFFFFU;
    const uint32_t v = static_cast<uint32_t>(value);
    // The sign wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
    return negative ? 0U - v : v;
}

// wtoi: leading blanks, an optional sign, decimal digits; kept within int.
int readInt(std::u32string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The cap is one above INT_MAX so that "-2147483648" still comes out exactly; without the
        // sign, the final clamp brings it down to INT_MAX.
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t(INT_MAX) + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Sizes stay within a range where their sums cannot overflow.
int addSize(int size, int delta) {
    return static_cast<int>(std::clamp<int64_t>(int64_t(size) + delta, -(1 << 24), 1 << 24));
}

}  // namespace

bool isHalfWidth(char32_t code) { return code < 0x7E || code == 0x203E || (code >= 0xFF61 && code <= 0xFF9F); }

int glyphAdvance(char32_t code, int size) { return isHalfWidth(code) ? size / 2 : size; }

void layoutMarkup(std::u32string_view text, int x, int y, int size, uint32_t color, bool colorMarkup,
                  std::vector<PlacedGlyph>& out) {
    const int x0 = x;
    int lineHeight = size;
    std::vector<uint32_t> colors;
    std::vector<int> grown, shrunk;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t ch = text[i];
        if (ch == '\n') {
            x = x0;
            y = addSize(y, lineHeight);
            // The new line starts from the size in force, not from the old line's height. With
            // size 20, "{b10}A{be}" raises the height to 30, so the next line lies 30 lower and
            // itself starts again at 20.
            lineHeight = size;
        } else if (ch == '\r') {
            // ignored
        } else if (ch == '{') {
            std::size_t close = text.find(U'}', i + 1);
            if (close == std::u32string_view::npos) close = text.size();
            const std::u32string_view tag = text.substr(i + 1, close - i - 1);
            // Resumes after the closing brace; for an unclosed tag this is the end of the text and
            // stops the loop.
            i = close;
            if (tag.empty()) continue;
            const std::u32string_view rest = tag.substr(1);
            // Only a bare "e" pops, so "{#e}" ends a colour while "{#0e}" pushes and sets
            // 0x0000000E.
            const bool pop = rest == U"e";
            switch (tag[0]) {
                case '#':
                    if (!colorMarkup) break;
                    if (pop) {
                        if (!colors.empty()) {
                            color = colors.back();
                            colors.pop_back();
                        }
                    } else {
                        colors.push_back(color);
                        color = readHex(rest);
                    }
                    break;
                case 'b':
                    if (pop) {
                        if (!grown.empty()) {
                            // Takes back the amount and not a saved size, so grow and shrink tags
                            // may overlap: from 20, "{b4}{m2}{be}" runs through 24, 22 and 18.
                            size = addSize(size, -grown.back());
                            grown.pop_back();
                        }
                    } else {
                        const int n = readInt(rest);
                        grown.push_back(n);
                        size = addSize(size, n);
                    }
                    break;
                case 'm':
                    if (pop) {
                        if (!shrunk.empty()) {
                            size = addSize(size, shrunk.back());
                            shrunk.pop_back();
                        }
                    } else {
                        const int n = readInt(rest);
                        shrunk.push_back(n);
                        size = addSize(size, -n);
                    }
                    break;
                default:
                    break;
            }
        } else if (ch == ' ') {
            x = addSize(x, size / 2);
        } else {
            // Only drawn glyphs raise the height; a space in a larger size does not.
            lineHeight = std::max(lineHeight, size);
            out.push_back(PlacedGlyph{ch, x, y, size, color});
            x = addSize(x, glyphAdvance(ch, size));
        }
    }
}

std::u32string utf16ToCodePoints(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
