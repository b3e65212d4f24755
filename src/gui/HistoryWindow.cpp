/*
 * Keeps the list of past lines and shows it as an overlay, one page at a time. addEntry stores a
 * line stripped of its commands; open loads the pictures and builds a page, and update then
 * handles input until it returns 1, with draw showing the result. Two numbers steer the view:
 * m_pageBottom, the entry in the lowest row, and m_cursorRow, the screen row of the cursor. A
 * change of the first is followed by buildPage, which refills m_rows from the lowest row upwards.
 * Saving and loading cover the entries alone, not the view.
 */
#include "gui/HistoryWindow.h"

#include <algorithm>
#include <cstdio>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kScreenBottom = 720;
constexpr int kCounterX = 1020;

// The index just past the next single-byte `close` from i, stepping over
// double-byte characters (whose trail byte may equal it); the end when none.
std::size_t skipGroup(const std::string& t, std::size_t i, char close) {
    // Stepping over a lead byte at the very end takes i past the size; the loop then ends and the
    // result is still t.size().
    while (i < t.size()) {
        if (isSjisLeadByte(static_cast<unsigned char>(t[i]))) {
            i += 2;
            continue;
        }
        if (t[i++] == close) return i;
    }
    return t.size();
}

// No length is written, so the closing zero byte is what marks the end of the string.
void writeText(const std::string& s, std::vector<char>& out) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\0');
}

}  // namespace

HistoryWindow::HistoryWindow(SceneBase* owner, const GuiContext& gui)
    : AfterMoveMousePosition(gui.input), m_owner(owner), m_gui(gui) {}

HistoryWindow::~HistoryWindow() { close(); }

// Double-byte characters are tested first and copied whole, since their trail byte can equal '['.
// "Hi[b x]<k> all" becomes "Hi all", while a '[' followed by a letter other than b or m stays in
// the text. A group that is not closed swallows the rest of the text.
std::string HistoryWindow::stripCommands(const std::string& t, int* lineCount) {
    std::string kept;
    int lines = 0;
    std::size_t i = 0;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (isSjisLeadByte(c)) {
            // A lead byte that ends the text has no character to make.
            if (i + 1 < t.size()) kept.append(t, i, 2);
            i += 2;
        } else if (c == '<') {
            i = skipGroup(t, i + 1, '>');
        } else if (c == '[') {
            // A '[' in last place has no letter after it to test and is dropped.
            if (i + 1 >= t.size()) {
                ++i;
            } else if (t[i + 1] == 'b' || t[i + 1] == 'm') {
                i = skipGroup(t, i + 1, ']');
            } else {
                kept += '[';
                ++i;  // the next character is kept by the next pass
            }
        } else {
            kept += char(c);
            if (c == '\n') ++lines;
            ++i;
        }
    }
    // A last line without a newline counts too: "a", newline, "b" gives 2 with or without a final
    // newline, and an empty text gives 1.
    if (kept.empty() || kept.back() != '\n') ++lines;
    if (lineCount) *lineCount = lines;
    return kept;
}

void HistoryWindow::addEntry(const std::string& text, const std::string& speaker, const std::string& faceFile,
                             const std::string& voice) {
    HistoryEntry e;
    e.text = stripCommands(text, &e.lineCount);
    e.voice = voice;
    e.speaker = speaker;
    e.faceFile = faceFile;
    m_entries.push_back(std::move(e));
}

// The pushFlags here is matched by the popFlags in update when the player leaves. close() runs
// before anything is loaded, so pictures and glyphs still held from an earlier opening are given
// back first.
void HistoryWindow::open() {
    if (m_owner) m_owner->pushFlags();
    close();
    m_text = FreeTypeTexture::getInstance(m_gui.graphic, 24, __FILE__, __LINE__, 1024, 1, 0xFF000000, 0xFFFFFFFF);
    ImageLayer& images = m_gui.images;
    m_background = images.addImage("history_bg.png", 0, 0, nullptr, 0);
    m_cursorBackground = images.addImage("history_bg2.png", 0, 0, nullptr, 0);
    m_bar = images.addImage("history_bar.png", 0, 0, nullptr, 0);
    m_point = images.addImage("history_point.png", 0, 0, nullptr, 0);
    m_cursorRow = kBottomRow;
    isOpen = true;
    // With 10 entries this is 9. With none it is 0, an index buildPage passes over, so the page
    // has no rows.
    m_pageBottom = std::max(0, int(m_entries.size()) - 1);
    buildPage(m_pageBottom);
}

// The slot goes back to -1, which draw() takes as no picture, and a second close() does not hand
// in the old number again.
void HistoryWindow::releaseImage(int& image) {
    m_gui.images.removeImage(image);
    image = -1;
}

// Frees what open() and buildPage() took but leaves isOpen and the owner's flags alone; update()
// changes those when the player leaves.
void HistoryWindow::close() {
    releaseRows();
    releaseImage(m_background);
    releaseImage(m_cursorBackground);
    releaseImage(m_bar);
    releaseImage(m_point);
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
}

void HistoryWindow::releaseRows() {
    for (Row& r : m_rows) releaseImage(r.face);
    m_rows.clear();
}

// Lays rows upwards from the screen's bottom edge. For bottomIndex 9, entries 9 to 3 get y 620 to
// 20, and entry 2 gets y -80, which ends the loop. This eighth, partly visible row is the sign
// that the page is not at the top; when the entries run out before it, m_atTop stays true.
void HistoryWindow::buildPage(int bottomIndex) {
    releaseRows();
    m_atTop = true;
    int y = kScreenBottom;
    for (int i = bottomIndex; i >= 0; --i) {
        if (i >= int(m_entries.size())) continue;
        const HistoryEntry& e = m_entries[std::size_t(i)];
        y -= kRowHeight;
        Row row;
        row.entry = i;
        row.x = kRowX;
        row.y = y;
        // A face file of the entry's own wins over the picture named after the speaker. Only the
        // latter sets speakerPicture, which decides the filter in draw().
        if (!e.faceFile.empty()) {
            row.face = m_gui.images.addImage(e.faceFile, 0, 0, nullptr, 0);
        } else if (!e.speaker.empty()) {
            row.face = m_gui.images.addImage("history_" + e.speaker + ".png", 0, 0, nullptr, 0);
            row.speakerPicture = true;
        }
        m_rows.push_back(row);
        if (y <= 0) {
            m_atTop = false;
            break;
        }
    }
}

void HistoryWindow::scrollUp(int count) {
    // Needed for short histories too: with 3 entries the lower limit below would lift m_pageBottom
    // from 2 to 6, past the last entry.
    if (m_atTop) return;
    // Stopping at kBottomRow keeps the oldest page full: paging up by 7 from entry 8 gives 6,
    // which shows entries 6 to 0.
    m_pageBottom = std::max(kBottomRow, m_pageBottom - count);
    buildPage(m_pageBottom);
}

void HistoryWindow::scrollDown(int count) {
    // The outer max covers an empty history, where the last index would be -1.
    m_pageBottom = std::max(0, std::min(int(m_entries.size()) - 1, m_pageBottom + count));
    buildPage(m_pageBottom);
}

void HistoryWindow::replaySelected() {
    // Screen rows count from the top, m_rows from the bottom: cursor row 4 is m_rows[2]. A cursor
    // on an unfilled row finds no element and nothing is played.
    const int pageRow = kBottomRow - m_cursorRow;
    if (pageRow < 0 || pageRow >= int(m_rows.size())) return;
    const HistoryEntry& e = m_entries[std::size_t(m_rows[std::size_t(pageRow)].entry)];
    if (!e.voice.empty()) playVoice(e.speaker, e.voice, 0);
}

int HistoryWindow::update() {
    if (!isOpen) return 0;
    InputDevice& in = m_gui.input;
    const int mx = in.mouseX, my = in.mouseY;
    const bool inScrollColumn = mx >= kScrollLeft && mx <= kScrollRight;
    if (in.eventX != InputDevice::kOutside && my != InputDevice::kOutside && !inScrollColumn && my >= kListTop) {
        // The cursor follows the mouse before the click test at the end of update, so a click
        // replays the row just pointed at. With 3 rows built, r must be at least 4 to hold a line;
        // y 719 gives r = 7, which is cut to 6.
        const int r = (my - kListTop) / kRowHeight;
        if (r >= kPageRows - int(m_rows.size())) m_cursorRow = std::min(r, kBottomRow);
    }
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        if (g_musicLib) g_musicLib->stop("v");
        close();
        isOpen = false;
        if (m_owner) m_owner->popFlags();
        // Cleared so that the release that closed the backlog is not taken up again by whatever
        // reads the input next.
        in.clear();
        return 1;
    }
    if (in.checkA() == BUTTON_RELEASED) {
        replaySelected();
        return 0;
    }
    if (in.checkUp() == BUTTON_RELEASED) {
        // When the rows do not fill the page, the cursor stops at the highest filled one, row 4
        // for 3 rows. The page scrolls only once the cursor is already in row 0.
        const int firstFilled = std::max(0, kPageRows - int(m_rows.size()));
        if (m_cursorRow - 1 < 0) {
            m_cursorRow = 0;
            scrollUp(1);
        } else {
            m_cursorRow = std::max(m_cursorRow - 1, firstFilled);
        }
    }
    // The wheel moves the page and leaves m_cursorRow as it is, unlike the up and down keys.
    if (in.wheel > 0) scrollUp(1);
    if (in.checkDown() == BUTTON_RELEASED) {
        if (m_cursorRow + 1 > kBottomRow) {
            m_cursorRow = kBottomRow;
            scrollDown(1);
        } else {
            ++m_cursorRow;
        }
    }
    if (in.wheel < 0) scrollDown(1);
    if (in.checkPageUp() == BUTTON_RELEASED) scrollUp(kPageRows);
    if (in.checkPageDown() == BUTTON_RELEASED) scrollDown(kPageRows);
    const bool leftHeld = in.mouseLeft == BUTTON_PRESSED || in.mouseLeft == BUTTON_HELD;
    const int count = int(m_entries.size());
    const int barHeight = m_bar != -1 ? m_gui.images.getImageHeight(m_bar) : 0;
    // Without a track, or with no more than one page of lines, a drag has nothing to scroll.
    if (leftHeld && inScrollColumn && my >= kListTop && barHeight > 0 && count > kPageRows) {
        // Maps the height on the track to a bottom entry. With 20 entries, a bar 600 high and the
        // mouse 300 below its top, this is 6 + 14 * 300 / 600 = 13. At the full height the formula
        // gives 20, one past the last index, hence the upper limit.
        m_pageBottom =
            std::min(count - 1, std::max(kBottomRow, kBottomRow + (count - 6) * (my - kListTop) / barHeight));
        buildPage(m_pageBottom);
    }
    if (in.mouseLeft == BUTTON_RELEASED && mx != InputDevice::kOutside && mx < kScrollLeft) replaySelected();
    return 0;
}

void HistoryWindow::draw() {
    if (!isOpen) return;
    DirectGraphic& g = m_gui.graphic;
    ImageLayer& images = m_gui.images;
    g.drawRect(0, 0, 1280, 720, kBacking, true);
    g.drawRect(0, 0, 1280, 720, kShade, true);
    gfx::Device* device = g.getDevice();
    gfx::Caps caps;
    device->getDeviceCaps(caps);
    for (std::size_t k = 0; k < m_rows.size() && !m_entries.empty(); ++k) {
        const Row& row = m_rows[k];
        const int screenRow = kBottomRow - int(k);
        const int bg = screenRow == m_cursorRow ? m_cursorBackground : m_background;
        if (bg != -1) images.drawImageAt(bg, row.x + 140, row.y);
        if (row.face != -1) {
            const int h = images.getImageHeight(row.face);
            // The width follows from the fixed row height, so a 200 x 400 picture is drawn 50
            // wide. A height of 0 must not reach the division.
            const int w = h > 0 ? images.getImageWidth(row.face) * kRowHeight / h : 0;
            uint32_t previous = gfx::TEXF_POINT;
            // The filter in force is read here and put back after the picture, so the change does
            // not leak into later drawing.
            device->getSamplerState(0, gfx::SAMP_MINFILTER, &previous);
            const uint32_t filter = row.speakerPicture       ? gfx::TEXF_POINT
                                    : caps.maxAnisotropy > 1 ? gfx::TEXF_ANISOTROPIC
                                                             : gfx::TEXF_LINEAR;
            g.setSamplerState(0, gfx::SAMP_MINFILTER, filter);
            images.drawImageStretched(row.face, row.x, row.y, w, kRowHeight);
            g.setSamplerState(0, gfx::SAMP_MINFILTER, previous);
        }
        if (m_text) m_text->addString(row.x + 150, row.y, m_entries[std::size_t(row.entry)].text.c_str(), 0, 0);
    }
    const int count = int(m_entries.size());
    if (m_text) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%3d/%3d", m_pageBottom + 1, count);
        m_text->addString(kCounterX, 0, counter, 0, 0);
        m_text->draw();
    }
    // More than one page of entries also keeps the divisor count - 7 above zero. With 20 entries,
    // m_pageBottom 6 puts the point at the top of the bar and 19 puts it at the bottom, travel *
    // 13 / 13.
    if (count > kPageRows && m_bar != -1) {
        images.drawImageAt(m_bar, kScrollLeft, kListTop);
        if (m_point != -1) {
            const int travel = images.getImageHeight(m_bar) - images.getImageHeight(m_point);
            images.drawImageAt(m_point, kScrollLeft, kListTop + travel * (m_pageBottom - kBottomRow) / (count - 7));
        }
    }
}

// The order written here has to match readEntries, and it is not the order of the fields in
// HistoryEntry: the speaker comes before the voice.
int HistoryWindow::saveData(std::vector<char>& out, Logger*) {
    writeInt32(int(m_entries.size()), out);
    for (const HistoryEntry& e : m_entries) {
        writeText(e.text, out);
        writeText(e.speaker, out);
        writeText(e.voice, out);
        writeText(e.faceFile, out);
        writeInt32(e.lineCount, out);
    }
    return 0;
}

namespace {

// Entries are read one by one, never reserved: a damaged count fails at the
// first read past the block instead of asking for memory.
bool readEntries(BinaryReader& reader, std::vector<HistoryEntry>& out, Logger* log) {
    const int count = reader.readInt();
    for (int i = 0; i < count && !reader.failed(); ++i) {
        HistoryEntry e;
        e.text = reader.readString();
        e.speaker = reader.readString();
        e.voice = reader.readString();
        e.faceFile = reader.readString();
        e.lineCount = reader.readInt();
        // An entry cut off in the middle is not added.
        if (!reader.failed()) out.push_back(std::move(e));
    }
    if (reader.failed()) Logger::print(log, "HistoryWindow::loadData: the block ends inside %d entries", count);
    return !reader.failed();
}

}  // namespace

// Reads into a list that is thrown away, so a block can be tested without touching the current
// history.
bool HistoryWindow::checkData(BinaryReader& reader, int, Logger* log) {
    std::vector<HistoryEntry> entries;
    return readEntries(reader, entries, log);
}

int HistoryWindow::loadData(BinaryReader& reader, int, Logger* log) {
    std::vector<HistoryEntry> entries;
    const bool sound = readEntries(reader, entries, log);
    // The history is replaced as a whole: a damaged block leaves it empty rather than half filled.
    // With isOpen false, rows built for the old list are no longer drawn, and the next open()
    // releases them.
    m_entries = sound ? std::move(entries) : std::vector<HistoryEntry>();
    isOpen = false;
    return sound ? 0 : -1;
}
