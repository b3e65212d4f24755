/*
 * Shows a message box in the middle of the screen until it is answered. open() measures the
 * current picture, centres the box and allows dragging; update() lets the drag have the input
 * first and closes on a click or the decide key. DialogMessage holds the text, and setPosition
 * moves it along with the box.
 */
#include "gui/InfoDialog2.h"

#include "core/Logger.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"

namespace {
constexpr const char* kDefaultPicture = "dialog.png";
}  // namespace

InfoDialog2::InfoDialog2(const GuiContext& gui)
    : DragBase(gui.input), AfterMoveMousePosition(gui.input), m_gui(gui), m_message(gui) {
    setImages("", "");
}

InfoDialog2::~InfoDialog2() {
    Logger::print(&g_mainLog, "InfoDialog2 destruct start");
    m_message.release();
    ImageLayer& images = m_gui.images;
    images.removeImage(m_default);
    images.removeImage(m_extra1);
    images.removeImage(m_extra2);
    Logger::print(&g_mainLog, "InfoDialog2 destruct end");
}

void InfoDialog2::setImages(const std::string& extra1, const std::string& extra2) {
    ImageLayer& images = m_gui.images;
    // Compared before the default picture is loaded again, because its number may change and
    // m_current has to follow. In the constructor both are still -1, so the default picture
    // becomes the current one.
    const bool wasCurrent = m_current == m_default;
    images.removeImage(m_default);
    m_default = images.addImage(kDefaultPicture, 0, 0, nullptr, 0);
    if (wasCurrent) m_current = m_default;
    auto slot = [&](int& image, std::string& name, const std::string& file) {
        name = file;
        images.removeImage(image);
        image = file.empty() ? -1 : images.addImage(file, 0, 0, nullptr, 0);
    };
    slot(m_extra1, m_extra1Name, extra1);
    slot(m_extra2, m_extra2Name, extra2);
}

bool InfoDialog2::open(const std::string& text, int fontSize) {
    m_message.set(text, fontSize);
    m_width = m_current != -1 ? m_gui.images.getImageWidth(m_current) : 0;
    m_height = m_current != -1 ? m_gui.images.getImageHeight(m_current) : 0;
    // The size must be known by now, as setPosition centres the text across m_width. A 600 x 200
    // picture lands at (340, 260).
    setPosition((kScreenWidth - m_width) / 2, (kScreenHeight - m_height) / 2);
    isOpen = true;
    enableDrag();
    return true;
}

void InfoDialog2::setPosition(int x, int y) {
    m_x = x;
    m_y = y;
    m_message.place(x, y, m_width);
}

void InfoDialog2::update() {
    // updateDrag() is true for the release that ends a drag, so dropping the box does not close
    // it.
    if (!isOpen || updateDrag()) return;
    InputDevice& in = m_gui.input;
    if (in.mouseLeft == BUTTON_RELEASED || in.checkA() == BUTTON_RELEASED) {
        in.clear();
        m_message.release();
        isOpen = false;
        resetDrag();
    }
}

void InfoDialog2::draw() {
    if (!isOpen) return;
    if (m_current != -1) m_gui.images.drawImageAt(m_current, m_x, m_y);
    m_message.draw();
}

std::unique_ptr<InfoDialog2> createInfoDialog(const GuiContext& gui, const std::string& text, int fontSize) {
    auto dialog = std::make_unique<InfoDialog2>(gui);
    // Comes before open(), which measures the current picture.
    dialog->useDefaultBackground();
    dialog->open(text, fontSize);
    return dialog;
}
