// The backlog: stripping commands, paging, scrolling, replaying voices and its save block.
#include <gtest/gtest.h>

#include "core/BinaryReader.h"
#include "gui/HistoryWindow.h"
#include "gui_fixture.h"

namespace {

// Holds the counting rule the cases share: a line break ends a line rather than starting one, so
// "Hi\nthere\n" and "Hi\nthere" both count 2, and text that strips down to nothing still counts 1.
// A bracket group goes when b or m follows the bracket, while "[x]" stays as text.
TEST(HistoryStrip, CommandsAreRemovedAndLinesCounted) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
        int lines;
    };
    const Case cases[] = {
        {"wait and page end", "<w>Hello<p>", "Hello", 1},
        {"one newline then page end", "Hi\nthere\n<p>", "Hi\nthere\n", 2},
        {"newline inside", "Hi\nthere<p>", "Hi\nthere", 2},
        {"b and m groups", "[b100]A[m2]B[x]C", "AB[x]C", 1},
        {"bracket at the end", "A[", "A", 1},
        {"unclosed group", "A<wait", "A", 1},
        {"empty after stripping", "<p>", "", 1},
        // Half-width katakana is one byte: the '<' after it still opens a group.
        {"half-width katakana", "\xB1<w>\xB2\n", "\xB1\xB2\n", 1},
        // A trail byte equal to ']' does not end a group: "\x83\x5D" is one character.
        {"trail byte ]", "[b\x83\x5D]X", "X", 1},
        {"double-byte kept whole", "\x82\xA0<p>", "\x82\xA0", 1},
        {"lone lead byte at the end", "AB\x82", "AB", 1},
        {"bracket then double-byte", "[\x82\xA0", "[\x82\xA0", 1},
    };
    for (const Case& c : cases) {
        // Starts from a value no text can give, so a call that left the count unwritten would fail
        // every case.
        int lines = -1;
        EXPECT_EQ(HistoryWindow::stripCommands(c.in, &lines), c.out) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

class HistoryTest : public GuiTest {
protected:
    // The base must run first: gui() dereferences the input device and the graphics environment,
    // and the pictures are written into that environment.
    void SetUp() override {
        GuiTest::SetUp();
        writeWidgetPictures();
        history = std::make_unique<HistoryWindow>(nullptr, gui());
    }
    // The window is a member of the derived fixture, so without the reset it would live until the
    // destructor, after the base TearDown has already destroyed the input device and the music.
    void TearDown() override {
        history.reset();  // gives its text surface back before the pool goes
        GuiTest::TearDown();
    }
    // Speakers alternate from rin at index 0, so an entry's voice tells its parity: even ones have
    // rin_001, odd ones kae_002.
    void add(int n) {
        for (int i = 0; i < n; ++i)
            history->addEntry("line " + std::to_string(i) + "<p>", i % 2 ? "kae" : "rin", "",
                              i % 2 ? "kae_002" : "rin_001");
    }
    // The frame comes first because it feeds the queued events to the input device that update()
    // reads. The result is 1 in the poll that closes the window.
    int poll() {
        frame();
        return history->update();
    }
    // Keeps the order of getRows(), which runs from the newest entry at the bottom upwards.
    std::vector<int> rowYs() const {
        std::vector<int> ys;
        for (const auto& r : history->getRows()) ys.push_back(r.y);
        return ys;
    }
    std::unique_ptr<HistoryWindow> history;
};

// Rows lie 100 pixels apart and the cursor counts them from the top of the screen, while getRows()
// counts from the bottom: cursor row 6 is y 620 and row 4 is y 420, the third and oldest entry
// here.
TEST_F(HistoryTest, ThreeEntriesFillTheBottomRowsAndReplayTheirVoices) {
    add(3);
    history->open();
    EXPECT_EQ(rowYs(), (std::vector<int>{620, 520, 420}));
    EXPECT_TRUE(history->isAtTop());
    EXPECT_EQ(history->getCursorRow(), 6);
    EXPECT_NE(history->getRows()[0].face, -1);  // history_rin.png
    // Two presses move the cursor from 6 to 4; the other three must stop there, since the rows
    // above hold no entry.
    for (int i = 0; i < 5; ++i) {
        tap(DIK_UP);
        poll();
    }
    EXPECT_EQ(history->getCursorRow(), 4);  // the top filled row
    // Row 4 shows entry 0, whose voice is rin_001.
    tap(DIK_Z);
    poll();
    ASSERT_FALSE(played().empty());
    EXPECT_EQ(played().back(), "voice/rin_001.ogg");
    move(300, 620 + 10 + 50);
    poll();
    EXPECT_EQ(history->getCursorRow(), 6);
    move(300, 10 + 50);  // an empty row: the cursor stays
    poll();
    EXPECT_EQ(history->getCursorRow(), 6);
}

// The page bottom is the index of the entry in the lowest row. With entry 7 there, the eighth row
// falls at 620 - 700 = -80, above the screen. One step back puts entry 6 at the bottom and entry 0
// in full view, and scrolling ends there.
TEST_F(HistoryTest, EightEntriesScrollToTheOldestAndStop) {
    add(8);
    history->open();
    EXPECT_EQ(history->getPageBottom(), 7);
    EXPECT_EQ(rowYs().back(), -80);
    EXPECT_FALSE(history->isAtTop());
    testsupport::pushWheel(1);
    poll();
    EXPECT_EQ(history->getPageBottom(), 6);
    EXPECT_TRUE(history->isAtTop());
    EXPECT_EQ(history->getRows().back().entry, 0);
    testsupport::pushWheel(1);
    poll();
    EXPECT_EQ(history->getPageBottom(), 6);
    testsupport::pushWheel(-1);
    poll();
    EXPECT_EQ(history->getPageBottom(), 7);
    // Dragging on the scroll column maps the track to the entries.
    move(1110, 10 + 599);
    // Offset 599 is the last pixel of the 600-pixel track picture, so it stands for the newest
    // entry, index 7.
    press(1110, 10 + 599);
    poll();
    EXPECT_EQ(history->getPageBottom(), 7);
    device->clearLog();
    history->draw();
    EXPECT_FALSE(device->draws.empty());
}

TEST_F(HistoryTest, CancelStopsTheVoiceAndCloses) {
    add(2);
    history->open();
    tap(DIK_Z);
    poll();
    // Makes sure a voice really is playing, or the check after the cancel would prove nothing.
    ASSERT_TRUE(music->isPlaying("v"));
    tap(DIK_X);
    EXPECT_EQ(poll(), 1);
    EXPECT_FALSE(history->isOpen);
    EXPECT_FALSE(music->isPlaying("v"));
    // A closed window reports 0, so the 1 for closing is seen in one poll and not repeated.
    EXPECT_EQ(poll(), 0);
}

TEST_F(HistoryTest, DragWithoutTrackPictureDoesNothing) {
    // SetUp has already written the picture, so it is deleted and the cached file data dropped
    // before open().
    std::filesystem::remove(env->folder("image") / "history_bar.png");
    g_fileManager.clearCache();
    add(20);
    history->open();
    move(1110, 300);
    press(1110, 300);
    poll();
    EXPECT_EQ(history->getPageBottom(), 19);
}

TEST_F(HistoryTest, SaveBlockRoundTripsAndDamageFails) {
    add(3);
    history->addEntry("two\nlines", "", "face_a.png", "");
    std::vector<char> block;
    EXPECT_EQ(history->saveData(block, nullptr), 0);
    HistoryWindow loaded(nullptr, gui());
    // Set by hand so that the later check shows loading closes an open window.
    loaded.isOpen = true;
    BinaryReader reader(block.data(), int(block.size()));
    EXPECT_EQ(loaded.loadData(reader, 0, nullptr), 0);
    // Loading must consume exactly what saving wrote, or whatever follows the block in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(reader.cursor, int(block.size()));
    EXPECT_FALSE(loaded.isOpen);
    ASSERT_EQ(loaded.getEntries().size(), 4u);
    EXPECT_EQ(loaded.getEntries()[3].text, "two\nlines");
    EXPECT_EQ(loaded.getEntries()[3].faceFile, "face_a.png");
    EXPECT_EQ(loaded.getEntries()[3].lineCount, 2);
    EXPECT_EQ(loaded.getEntries()[1].voice, "kae_002");

    // A count far beyond the block fails at the first missing byte.
    std::vector<char> damaged = block;
    // The block begins with a four-byte count, low byte first, so changing byte 3 turns 4 into
    // 0x7F000004.
    damaged[3] = 0x7F;
    BinaryReader bad(damaged.data(), int(damaged.size()));
    EXPECT_NE(loaded.loadData(bad, 0, nullptr), 0);
    EXPECT_TRUE(bad.failed());
    // The four entries loaded earlier are gone as well: a failed load does not bring back the old
    // list.
    EXPECT_TRUE(loaded.getEntries().empty());
    // A cut block fails too.
    BinaryReader cut(block.data(), int(block.size()) - 3);
    EXPECT_NE(loaded.loadData(cut, 0, nullptr), 0);
    // A negative count is no entries.
    const char negative[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
    BinaryReader none(negative, 4);
    EXPECT_EQ(loaded.loadData(none, 0, nullptr), 0);
    EXPECT_TRUE(loaded.getEntries().empty());
}

}  // namespace
