#pragma once
// The manual page: the list of in-game manuals beside a viewer of its own
// that shows the chosen one's pages.
#include <memory>
#include <vector>

#include "graphics/WindowImageDraw.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class ManualManager;
class PageSelectDialog;

class ManualCl : public StatusPart::SubPart {
public:
    static constexpr int kPageX = 300, kPageY = 50;
    static constexpr int kListX = 100, kListY = 50;
    // The list has no frame of its own; this panel lies under it, a margin
    // around its ten rows, its cursor box and its page counter and buttons,
    // so it reads over any screen.
    static constexpr int kPanelX = 88, kPanelY = 38, kPanelWidth = 266, kPanelHeight = 254;

    explicit ManualCl(const StatusContext& context);
    ~ManualCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Opens the manual of list line i by its number in the table.
    void openLine(int line);

    PageSelectDialog* getList() const { return m_list.get(); }
    WindowImageDraw& getPanel() { return m_panel; }
    ManualManager& getViewer() { return *m_viewer; }
    const std::vector<int>& getIds() const { return m_ids; }

private:
    StatusContext m_context;
    WindowImageDraw m_panel{m_context.gui.graphic, "window_manual.png"};
    std::unique_ptr<ManualManager> m_viewer;
    std::unique_ptr<PageSelectDialog> m_list;
    std::vector<int> m_ids;  // the manual number of each list line
};
