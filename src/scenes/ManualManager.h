#pragma once
// The illustrated help: a manual is a numbered series of full pictures that
// the player turns with the arrow buttons, the keys, the mouse or the wheel.
#include <memory>
#include <string>

#include "gui/GuiContext.h"
#include "scenes/ManualTable.h"

class Button;

class ManualManager {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 720;

    explicit ManualManager(const GuiContext& gui);
    ~ManualManager();
    ManualManager(const ManualManager&) = delete;
    ManualManager& operator=(const ManualManager&) = delete;

    // Reads "manual.csv".
    void loadData();
    // The gate before every opening by the scene (consumes a once-only key).
    bool hasManual(int id);
    void open(int id);
    void setPage(int page);
    int update();
    void draw();
    // Removes the page picture and shuts the viewer.
    void close();
    std::vector<std::pair<std::string, std::string>> getList() const { return m_table.getList(); }

    // Read and written by the owners.
    bool isOpen = false;
    bool arrows = true;
    int x = -1, y = -1;  // -1: centred

    int getCurrent() const { return m_current; }
    int getPage() const { return m_page; }
    int getPageImage() const { return m_pageImage; }
    ManualTable& getTable() { return m_table; }

private:
    void showPage(int page);
    void playPageSound();

    GuiContext m_gui;
    ManualTable m_table;
    int m_current = -1;
    int m_page = 0;
    int m_pageImage = -1;
    std::unique_ptr<Button> m_rightArrow;
    std::unique_ptr<Button> m_leftArrow;
};
