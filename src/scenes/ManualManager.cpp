/*
 * Shows a manual as a series of full pictures that the player leafs through, with one page image
 * loaded at a time. loadData must fill the table before update can do anything, because page
 * counts come from there. open picks the manual and its first page, update turns pages or closes,
 * and draw shows the page with the arrows that apply.
 */
#include "scenes/ManualManager.h"

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "gui/Button.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {

constexpr const char* kPageSound = "paper00.wav";
constexpr int kBoxMargin = 20;
constexpr std::uint32_t kBoxColor = 0xaa000000;

}  // namespace

ManualManager::ManualManager(const GuiContext& gui) : m_gui(gui) {
    Logger::print(&g_mainLog, "ManualManager::construct start");
    m_rightArrow = createButton(m_gui, "arrow_right", 1050, 650);
    m_leftArrow = createButton(m_gui, "arrow_left", 300, 650);
    Logger::print(&g_mainLog, "ManualManager::construct end");
}

ManualManager::~ManualManager() {
    // The image belongs to the shared layer, not to this object, so it has to be taken out by
    // number; -1 means none was added.
    if (m_pageImage != -1) m_gui.images.removeImage(m_pageImage, true);
}

void ManualManager::loadData() {
    std::vector<std::vector<std::string>> rows;
    g_fileManager.readCsv("data", "manual.csv", rows);
    m_table.parse(rows);
}

bool ManualManager::hasManual(int id) { return m_table.hasManual(id, g_flagValue, g_sysData); }

// The old page is removed before the new one is added, otherwise each turn would leave an image in
// the layer. Numbers have at least two digits and pages count from 0: manual 3 opens with
// man03_00.png.
void ManualManager::showPage(int page) {
    m_page = page;
    if (m_pageImage != -1) m_gui.images.removeImage(m_pageImage, true);
    char name[32];
    std::snprintf(name, sizeof name, "man%02d_%02d.png", m_current, page);
    m_pageImage = m_gui.images.addImage(name, 0, 0, nullptr, 0);
}

void ManualManager::open(int id) {
    m_current = id;
    showPage(0);
}

void ManualManager::setPage(int page) { showPage(page); }

void ManualManager::playPageSound() {
    if (g_musicLib) g_musicLib->play("se", kPageSound, 0, false);
}

void ManualManager::close() {
    playPageSound();
    isOpen = false;
}

// Input is ignored while the current manual has no table entry. The result is -1 in every case, so
// closing shows in isOpen alone.
int ManualManager::update() {
    const ManualEntry* entry = m_table.find(m_current);
    if (entry == nullptr) return -1;
    InputDevice& input = m_gui.input;
    if (arrows) {
        m_rightArrow->update();
        m_leftArrow->update();
        // Going back is tested first: a click on the left arrow can also be a mouse release, which
        // the other branch would take as a step forward.
        if (input.checkLeft() == BUTTON_RELEASED || m_leftArrow->isPressed() || input.wheel > 0) {
            // The press is reset even on the first page, so it does not count again in the next
            // frame.
            m_leftArrow->setPressed(false);
            if (m_page > 0) {
                setPage(m_page - 1);
                playPageSound();
            }
        } else if (input.checkRight() == BUTTON_RELEASED || m_rightArrow->isPressed() ||
                   input.mouseLeft == BUTTON_RELEASED || input.wheel < 0) {
            m_rightArrow->setPressed(false);
            // Pages run from 0 to pageCount - 1: with 5 pages, a step forward from page 3 shows
            // page 4, and one more closes the manual.
            if (m_page < entry->pageCount - 1) {
                setPage(m_page + 1);
                playPageSound();
            } else {
                close();
            }
        }
    } else if (input.checkA() == BUTTON_RELEASED || input.mouseLeft == BUTTON_RELEASED || input.wheel < 0) {
        close();
    }
    // isOpen is tested again because a branch above may have closed the manual this frame, and the
    // sound would play twice.
    if (isOpen && (input.checkB() == BUTTON_RELEASED || input.mouseRight == BUTTON_RELEASED)) close();
    return -1;
}

void ManualManager::draw() {
    const ImageLayer::ImagePlane* plane = m_pageImage == -1 ? nullptr : m_gui.images.findImage(m_pageImage);
    if (plane && plane->texture) {
        const int w = m_gui.images.getImageWidth(m_pageImage);
        const int h = m_gui.images.getImageHeight(m_pageImage);
        // A negative x centres the page on both axes; y is used just when x is 0 or more.
        const int px = x < 0 ? (kScreenWidth - w) / 2 : x;
        const int py = x < 0 ? (kScreenHeight - h) / 2 : y;
        m_gui.graphic.drawRect(px - kBoxMargin, py - kBoxMargin, w + 2 * kBoxMargin, h + 2 * kBoxMargin, kBoxColor,
                               true);
        m_gui.graphic.drawTexture(plane->texture, px, py, plane->u0, plane->v0, plane->u1, plane->v1, plane->color);
    }
    const ManualEntry* entry = m_table.find(m_current);
    if (!arrows || entry == nullptr) return;
    // An arrow appears where there is a page to turn to: page 0 of 3 has the right one, page 1
    // both, page 2 the left one.
    if (m_page > 0) m_leftArrow->draw();
    if (m_page < entry->pageCount - 1) m_rightArrow->draw();
}
