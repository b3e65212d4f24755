/*
 * Builds a short list of commands and turns a decided line into a request to the scene. open()
 * creates the list and lays out the panel under it, and close() frees the list, so update(),
 * draw() and choose() need an open() before them. update() returns 1 when the page is to be left
 * and 0 otherwise.
 */
#include "kari/status/OptionCl.h"

#include <cstring>

#include "core/SceneBase.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"

OptionCl::OptionCl(const StatusContext& context) : m_context(context) {}

OptionCl::~OptionCl() = default;

int OptionCl::open() {
    m_list = std::make_unique<PageSelectDialog>(m_context.gui, 3, 300, 24, 256);
    std::vector<PageSelectItem> lines;
    if (m_context.scene->isSaveEnabled()) lines.push_back({kSave, ""});
    lines.push_back({kLoad, ""});
    lines.push_back({kOptions, ""});
    m_list->setItems(lines, 0, nullptr);
    m_list->frameOption = false;
    m_list->pageButtonsOption = false;
    m_list->infoLineOption = false;
    m_list->setPosition(kListX, kListY);
    m_panel.getVertices().clear();
    m_panel.layout(m_panel.getVertices(), kPanelX, kPanelY, kPanelWidth, kPanelHeight, 0xFFFFFFFF);
    return 0;
}

void OptionCl::close() { m_list.reset(); }

void OptionCl::choose(int line) {
    if (line < 0 || line >= int(m_list->items.size())) return;
    const std::string& text = m_list->items[std::size_t(line)].text;
    if (text == kSave) {
        m_context.scene->openSavePart(true, false);
    } else if (text == kLoad) {
        m_context.scene->openSavePart(false, false);
    } else {
        m_context.scene->openOptionPart(false);
    }
}

int OptionCl::update() {
    InputDevice& in = m_context.gui.input;
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) return 1;
    int result = m_list->updateMouse();
    // Keys are read only when the mouse gave no result, so one frame makes at most one choice.
    if (result == PageSelectDialog::RESULT_NONE) result = m_list->updateKey();
    if (result != PageSelectDialog::RESULT_NONE) {
        m_list->show();
        choose(m_list->cursor);
    }
    return 0;
}

void OptionCl::draw() {
    m_panel.draw();
    m_list->draw();
    m_context.sheet->draw();
}
