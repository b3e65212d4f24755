#pragma once
// The backlog: every scenario line shown since the program started, as a
// full-screen overlay of rows (newest at the bottom), each with its speaker's
// picture, its text and the means to play its voice again. Saved with the
// text window's block.
#include <string>
#include <vector>

#include "core/SaveBase.h"
#include "gui/AfterMoveMousePosition.h"
#include "gui/GuiContext.h"

class FreeTypeTexture;
class SceneBase;

struct HistoryEntry {
    std::string text;  // the line without its commands
    std::string voice;
    std::string speaker;
    std::string faceFile;
    int lineCount = 0;
};

class HistoryWindow : public SaveBase, public AfterMoveMousePosition {
public:
    struct Row {
        int entry = 0;
        int x = 0, y = 0;
        int face = -1;  // image number
        bool speakerPicture = false;
    };
    static constexpr int kRowX = 70;
    static constexpr int kListTop = 10;
    static constexpr int kRowHeight = 100;
    static constexpr int kBottomRow = 6;  // screen row of the newest line
    static constexpr int kPageRows = 7;
    static constexpr int kScrollLeft = 1100, kScrollRight = 1131;
    static constexpr uint32_t kShade = 0x80404070;
    // Laid under the shade so that the scene's own text window and choices,
    // drawn just before the backlog, cannot be read through its rows.
    static constexpr uint32_t kBacking = 0xFF10142A;

    HistoryWindow(SceneBase* owner, const GuiContext& gui);
    ~HistoryWindow() override;
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    void addEntry(const std::string& text, const std::string& speaker, const std::string& faceFile,
                  const std::string& voice);
    // The text with its <...> groups and [b...]/[m...] groups removed, and its line count.
    static std::string stripCommands(const std::string& text, int* lineCount);
    void open();
    int update();  // 1 when it closed this frame
    void draw();
    void close();
    void buildPage(int bottomIndex);
    void releaseRows();

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;

    const std::vector<HistoryEntry>& getEntries() const { return m_entries; }
    const std::vector<Row>& getRows() const { return m_rows; }
    int getPageBottom() const { return m_pageBottom; }
    int getCursorRow() const { return m_cursorRow; }
    bool isAtTop() const { return m_atTop; }

    bool isOpen = false;

private:
    void scrollUp(int count);
    void scrollDown(int count);
    void replaySelected();
    void releaseImage(int& image);

    SceneBase* m_owner;
    GuiContext m_gui;
    std::vector<HistoryEntry> m_entries;
    std::vector<Row> m_rows;
    int m_pageBottom = 0;
    int m_cursorRow = kBottomRow;
    bool m_atTop = true;
    int m_background = -1, m_cursorBackground = -1, m_bar = -1, m_point = -1;
    FreeTypeTexture* m_text = nullptr;
};
