/*
 * Shows the manual table as a list and opens the decided line in a viewer. The viewer is created
 * and loaded once with the page, while the list exists only between open and close, so update and
 * draw belong between those two.
 */
#include "kari/status/ManualCl.h"

#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "scenes/ManualManager.h"

ManualCl::ManualCl(const StatusContext& context)
    : m_context(context), m_viewer(std::make_unique<ManualManager>(context.gui)) {
    m_viewer->loadData();
    m_viewer->x = kPageX;
    m_viewer->y = kPageY;
}

// Defined here because the unique_ptr members need the complete dialog and viewer types to delete
// them.
ManualCl::~ManualCl() = default;

int ManualCl::open() {
    m_list = std::make_unique<PageSelectDialog>(m_context.gui, 10, 200, 21, 256);
    std::vector<PageSelectItem> lines;
    m_ids.clear();
    for (const auto& [id, entry] : m_viewer->getTable().getManuals()) {
        lines.push_back({entry.title, entry.secondText});
        // Filled in step with lines, so openLine can turn a line index into a manual number.
        m_ids.push_back(id);
    }
    m_list->setItems(lines, 0, nullptr);
    m_list->frameOption = false;
    m_list->setPosition(kListX, kListY);
    m_panel.getVertices().clear();
    m_panel.layout(m_panel.getVertices(), kPanelX, kPanelY, kPanelWidth, kPanelHeight, 0xFFFFFFFF);
    return 0;
}

void ManualCl::close() { m_list.reset(); }

void ManualCl::openLine(int line) {
    if (line < 0 || line >= int(m_ids.size())) return;
    // The scene's gate (once-only manuals, flags) is not asked here: the
    // menu shows every manual of the table.
    m_viewer->open(m_ids[std::size_t(line)]);
    m_viewer->isOpen = true;
}

int ManualCl::update() {
    InputDevice& in = m_context.gui.input;
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        if (!m_viewer->isOpen) return 1;
        // Cancel on an open manual closes the manual and leaves the menu open.
        m_viewer->close();
        // Clears the input so that the cancel just spent on the manual is not read again as one
        // for the menu.
        in.clear();
        return 0;
    }
    int result = m_list->updateMouse();
    if (result == PageSelectDialog::RESULT_NONE) result = m_list->updateKey();
    if (result == PageSelectDialog::RESULT_DECIDED) {
        // Shown again after a decision, so another manual can be picked while this one is open.
        m_list->show();
        openLine(m_list->cursor);
    } else if (m_viewer->isOpen) {
        m_viewer->update();
    }
    return 0;
}

void ManualCl::draw() {
    m_panel.draw();
    m_context.sheet->draw();
    if (m_viewer->isOpen) m_viewer->draw();
    m_list->draw();
}
