// The text entry's painter over the recording device: what each call of the
// view becomes on the device, in the view's order, and where the glyphs land.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "graphics/TextureEntry.h"
#include "text_entry_fixture.h"

using namespace gfx;
using testsupport::GraphicsEnv;
using testsupport::pushTextEditing;
using testsupport::pushTextInput;

namespace {

template <class V>
std::vector<V> verticesOf(const RecordedDraw& d) {
    std::vector<V> v(d.vertices.size() / sizeof(V));
    std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(V));
    return v;
}

std::string hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", v);
    return s;
}

// A glyph quad: its top-left corner and side, and its top and bottom colours.
struct Glyph {
    float x, y, size;
    uint32_t top, bottom;
};

std::vector<Glyph> glyphsOf(const RecordedDraw& d) {
    std::vector<Glyph> out;
    const auto v = verticesOf<Vertex3D>(d);
    for (size_t i = 0; i + 6 <= v.size(); i += 6)
        out.push_back(Glyph{v[i].x, v[i].y, v[i + 1].x - v[i].x, v[i].color, v[i + 2].color});
    return out;
}

class PainterTest : public TextEntryFixture {
protected:
    void SetUp() override {
        open(GraphicsEnv::Kind::Recording);
        if (HasFatalFailure()) return;
        device = env->recordingDevice();
    }

    // The view's draws: boxes and images as their rectangles, texts as the
    // number of glyphs and their colour.
    std::vector<std::string> drawView() {
        device->clearLog();
        view->draw();
        return described();
    }
    std::vector<std::string> described() const {
        std::vector<std::string> out;
        for (const RecordedDraw& d : device->draws) {
            if (d.fvf == FVF_VERTEX3D) {
                const auto g = glyphsOf(d);
                out.push_back("text " + std::to_string(g.size()) + (g.empty() ? "" : " " + hex(g.front().bottom)));
                continue;
            }
            const auto v = verticesOf<ScreenVertex>(d);
            if (d.type != PT_TRIANGLESTRIP || v.size() != 4) {
                out.push_back("other");
                continue;
            }
            const bool image = d.texture != nullptr;
            // Textured quads end half a pixel short of their right and bottom.
            const float w = v[3].x - v[0].x + (image ? 0.5f : 0), h = v[3].y - v[0].y + (image ? 0.5f : 0);
            char s[96];
            std::snprintf(s, sizeof s, "%s %g %g %g %g", image ? "image" : "box", v[0].x, v[0].y, w, h);
            out.push_back(s + (image ? "" : " " + hex(v[0].color)));
        }
        return out;
    }
    // The glyphs of the n-th text draw of the last view draw.
    std::vector<Glyph> text(int n) const {
        for (const RecordedDraw& d : device->draws)
            if (d.fvf == FVF_VERTEX3D && n-- == 0) return glyphsOf(d);
        return {};
    }

    RecordingDevice* device = nullptr;
};

// Each glyph stands on the entry's grid, half the size a byte: its quad is
// the size square, moved right by the glyph's bearing (less than a quarter
// of the size) and a little down.
void expectOnGrid(const std::vector<Glyph>& glyphs, int x, int y, int size, const std::vector<int>& bytes,
                  const std::string& what) {
    ASSERT_EQ(glyphs.size(), bytes.size()) << what;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float pen = float(x + bytes[i] * size / 2);
        EXPECT_GE(glyphs[i].x, pen - 1) << what << " glyph " << i;
        EXPECT_LT(glyphs[i].x, pen + float(size) / 4) << what << " glyph " << i;
        EXPECT_GE(glyphs[i].y, float(y) - 1) << what << " glyph " << i;
        EXPECT_LT(glyphs[i].y, float(y + size / 2)) << what << " glyph " << i;
        EXPECT_FLOAT_EQ(glyphs[i].size, float(size)) << what << " glyph " << i;
    }
}

}  // namespace

TEST_F(PainterTest, AnEntryWithItsCompositionLandsWhereTheViewPutsIt) {
    env->writePng("image", "entry.png", testsupport::solid(300, 40, 0xFF203040), 300, 40);
    const int background = env->layer().addImage("entry", 0, 0, nullptr, 0);
    view->setBackground(background);
    view->setTitle("\x96\xBC\x91\x4F", 100, 150);  // "名前"
    pushTextInput("AB");
    // かんじ in two clauses, the last two characters being converted
    pushTextEditing("\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98", 1, 2);
    step();

    EXPECT_EQ(drawView(), (std::vector<std::string>{
                              "image 100 200 600 80",  // 300 x 40 stretched to 30 bytes of 20
                              "box 101 240 18 1 FF404040", "box 121 240 38 1 FF404040", "box 120 220 10 20 FFFF4040",
                              "box 130 220 10 20 FFFF4040", "box 140 220 10 20 FFFF4040", "box 150 220 10 20 FFFF4040",
                              "text 2 FF00FF00",  // AB
                              "text 5 FFFFFFFF",  // IMEon, in the default colour
                              "text 3 FFFFFFFF",  // かんじ
                              "text 2 FFFFFFFF",  // 名前
                          }));
    EXPECT_EQ(device->draws[0].texture, env->layer().getImageTexture(background)->texture);
    expectOnGrid(text(0), X, Y, S, {0, 1}, "text");
    expectOnGrid(text(1), X + 150, Y + 2 * S, S, {0, 1, 2, 3, 4}, "state");
    expectOnGrid(text(2), X, Y + S, S, {0, 2, 4}, "composition");
    expectOnGrid(text(3), 100, 150, S, {0, 2}, "title");
    // Texts shade from the glyph texture's white top to their colour.
    for (const Glyph& g : text(0)) EXPECT_EQ(g.top, 0xFFFFFFFFu);

    // Committed: the caret after the four bytes.
    pushTextEditing("", 0, 0);
    pushTextInput("\xE6\xBC\xA2");  // 漢
    step();
    ASSERT_TRUE(view->isCaretVisible());
    const auto drawn = drawView();
    EXPECT_EQ(drawn.back(), "box 140 200 2 20 AAFFFFFF");
    expectOnGrid(text(0), X, Y, S, {0, 1, 2}, "text with the kanji");
}

TEST_F(PainterTest, TextsAreDrawnPlainOnTheEntrysGrid) {
    struct Case {
        const char* sjis;
        std::vector<int> bytes;  // where each drawn glyph starts, in bytes
        const char* what;
    };
    const Case cases[] = {
        {"{b99}X", {0, 1, 2, 3, 4, 5}, "size mark-up is shown, not obeyed"},
        {"{#00000000}A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "colour mark-up is shown, not obeyed"},
        {"A B", {0, 2}, "a space leaves a half-size gap"},
        {"A  B", {0, 3}, "two spaces leave two gaps"},
        {"~A", {0, 1}, "a tilde takes one byte's place"},
        {"\xB1\x8A\xBF"
         "A",
         {0, 1, 3},
         "half-width katakana, a kanji, a letter"},
        {"\x83\x81\x5C", {0, 2}, "a trail byte 0x81 and a backslash after it"},
    };
    for (const Case& c : cases) {
        device->clearLog();
        painter->drawText(c.sjis, 300, 400, 24, 0xFF102030);
        ASSERT_EQ(device->draws.size(), 1u) << c.what;
        const auto g = glyphsOf(device->draws[0]);
        // The full-width brace's ink lies in the right half of its square:
        // it starts in the brace's half-width place like any glyph.
        expectOnGrid(g, 300, 400, 24, c.bytes, c.what);
        for (const Glyph& q : g) EXPECT_EQ(q.bottom, 0xFF102030u) << c.what;
    }
}

TEST_F(PainterTest, NothingIsDrawnForNothing) {
    int w = -1, h = -1;
    painter->imageSize(9999, w, h);  // not in the registry
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    device->clearLog();
    painter->drawImage(9999, 0, 0, 100, 100);
    painter->fillBox(10, 10, 0, 20, 0xFFFFFFFF);
    painter->fillBox(10, 10, 20, -1, 0xFFFFFFFF);
    painter->drawText("", 10, 10, 20, 0);
    painter->drawText("   ", 10, 10, 20, 0);
    painter->drawText("A", 10, 10, 0, 0);
    EXPECT_EQ(described(), std::vector<std::string>{});
}
