/*
 * Runs a paged gallery with two lists, one of pictures and one of events, where opening a cell
 * either shows its pictures one by one or starts its script. The table is read on init, and the
 * cells of the current page are built from it; input and drawing both work on those cells, keyed
 * by their place in the grid. Input is taken in a fixed order, with the picture viewer ahead of
 * the grid, and an action that rebuilds the page or the list ends that update at once. Changing
 * lists tears everything down and builds it again.
 */
#include "scenes/CGEventPart.h"

#include <cstdio>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "scenes/ImplementWindows.h"
#include "scenes/NovelPart.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kCellsPerPage = CGEventPart::kColumns * CGEventPart::kRows;
constexpr int kModeX = 1150;
constexpr int kModeY[3] = {50, 200, 500};
constexpr int kRaisedX = 1130;
// Stands for an index past the end of the pictures, which makes showPicture close the viewer.
constexpr int kLastPicture = 999999;
constexpr std::uint32_t kCursorBox = 0xfff53a66;
constexpr std::uint32_t kCellBox = 0xffe8e3c8;
const char* const kModeSprites[3] = {"cgmode1", "cgmode2", "cgmode3"};

bool released(int state) { return state == BUTTON_RELEASED; }

// The raised list sprite's turn, one angle a list, each running on from visit
// to visit for the whole run of the program.
float g_eventListAngle = -0.01f;
// Starts and steps with the opposite sign, so this list's sprite turns the other way.
float g_cgListAngle = 0.01f;
constexpr float kTurnStep = 0.01f;

}  // namespace

// input and g_imageLayer are dereferenced here, so both must exist before the gallery is made.
CGEventPart::CGEventPart(DirectGraphic& graphics, SceneBase* scene, InputDevice* input)
    : m_graphics(graphics), m_scene(scene), m_input(input), m_gui{*input, graphics, *g_imageLayer} {}

CGEventPart::~CGEventPart() { dispose(); }

int CGEventPart::getPageCount() const {
    return GalleryTable::pageCount(m_mode == kCgList ? m_table.cgs.size() : m_table.events.size());
}

// m_mode is left as it is: switchList sets it first and counts on init to load the first page of
// that list.
void CGEventPart::init() {
    m_viewing = false;
    m_replaying = false;
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    if (!g_fileManager.getText("data", "cgevent.ini", text, size) || !text) {
        g_message.fatalText("CGEventPart::init data error");
    }
    TextProperty ini(text.get(), size);
    m_table.parse(ini);
    m_lockImage = m_gui.images.addImage("batu_cg.png", 0, 0, nullptr, 0);
    if (m_text == nullptr)
        m_text = FreeTypeTexture::getInstance(m_graphics, 21, __FILE__, __LINE__, 256, 1, 0xff000000, 0xffffffff);
    m_sheet = std::make_unique<TexturePackerGUI>(m_gui, "pack_save.png", "pack_save.xml");
    m_sheet->groups.push_back(m_sheet->getPacker()->addWhiteboxGrid(23, 0x80ffaaaa));
    // The order is fixed by update, which takes sprite 0 as the picture list, 1 as the event list
    // and 2 as the way out.
    for (int i = 0; i < 3; ++i) m_modeSprites[i] = m_sheet->addImage(kModeSprites[i], kModeX, kModeY[i]);
    loadPage(0, false);
}

// The thumbnails are given back before the map is cleared, because the cells hold their image ids.
void CGEventPart::removeCells() {
    for (auto& entry : m_cells) {
        if (entry.second.image != -1) m_gui.images.removeImage(entry.second.image, true);
    }
    m_cells.clear();
}

void CGEventPart::dispose() {
    // Safe twice: each handle is given back once and forgotten.
    if (m_lockImage != -1 && g_imageLayer) g_imageLayer->removeImage(m_lockImage, true);
    m_lockImage = -1;
    // removeCells works through m_gui, which was bound to the image layer at construction, so the
    // global is checked first.
    if (g_imageLayer) removeCells();
    if (m_viewImage != -1 && g_imageLayer) g_imageLayer->removeImage(m_viewImage, true);
    m_viewImage = -1;
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
    // These pointers also stand in the sheet's button list, so they are dropped before the sheet
    // goes.
    m_pageButtons.clear();
    m_sheet.reset();
}

// Builds the page buttons and the cells of one page. The page is not checked here: callers pass 0,
// the index of a page button or a neighbour they have tested against getPageCount. A page past the
// end would give an empty grid.
void CGEventPart::loadPage(int page, bool playSound) {
    if (playSound) playSystemSound("save", "select");
    m_page = page;
    // The buttons are deleted here by hand, and m_pageButtons holds the same pointers, so both
    // lists are emptied together. Code that loops over the buttons must stop once it has called
    // loadPage.
    for (TexturePackerButton* button : m_sheet->buttons) delete button;
    m_sheet->buttons.clear();
    m_pageButtons.clear();
    // Pages beyond the last button can still be reached with the page keys and the wheel, which go
    // by the full page count.
    const int pages = std::min(getPageCount(), kMaxPageButtons);
    for (int n = 1; n <= pages; ++n) {
        auto* button =
            new TexturePackerButton(m_sheet->getPacker(), "page_" + std::to_string(n), 600 + 25 * (n - 1), 690);
        // Button names count from 1 and pages from 0, so on page 0 it is page_1 that stands
        // pressed.
        button->pressed = n - 1 == m_page;
        button->updateImage();
        m_sheet->buttons.push_back(button);
        m_pageButtons.push_back(button);
    }
    removeCells();
    const std::size_t count = m_mode == kCgList ? m_table.cgs.size() : m_table.events.size();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Places run along the rows, page after page: row 0, column 2 of page 1 is entry
            // kCellsPerPage + 2.
            const std::size_t index = std::size_t(page * kCellsPerPage + row * kColumns + column);
            if (index >= count) continue;
            GalleryCell cell;
            // The key is the place on the page, not the index in the table, so a cursor or mouse
            // position leads straight to its cell. Places after the last entry get no cell.
            cell.key = row * kColumns + column;
            const int x = kGridX + kPitchX * column;
            const int y = kGridY + kPitchY * row;
            std::string thumbnail;
            if (m_mode == kCgList) {
                const GalleryCg& cg = m_table.cgs[index];
                cell.unlocked = isGalleryUnlocked(cg.flag, g_sysData);
                cell.pictures = cg.pictures;
                thumbnail = cg.thumbnail;
            } else {
                const GalleryEvent& event = m_table.events[index];
                cell.unlocked = isGalleryUnlocked(event.flag, g_sysData);
                cell.script = event.script;
                thumbnail = event.thumbnail;
            }
            // A cell without a thumbnail is still entered with image -1, so it can be selected and
            // opened.
            cell.image = thumbnail.empty() ? -1 : m_gui.images.addImage(thumbnail, x, y, nullptr, 0);
            if (cell.image != -1) {
                cell.width = m_gui.images.getImageWidth(cell.image);
                cell.height = m_gui.images.getImageHeight(cell.image);
            }
            m_cells[cell.key] = cell;
        }
    }
}

// Shows one picture of the cell m_viewKey, or closes the viewer when the index lies outside its
// list. That is how stepping ends: with three pictures, going on from index 2 asks for 3 and going
// back from 0 asks for -1, and both close it. If the cell is not on the page, nothing changes.
void CGEventPart::showPicture(int index) {
    auto it = m_cells.find(m_viewKey);
    if (it == m_cells.end()) return;
    // The old picture is given back before the range is checked, so closing the viewer frees it
    // too.
    if (m_viewImage != -1) m_gui.images.removeImage(m_viewImage, true);
    m_viewImage = -1;
    const std::vector<std::string>& pictures = it->second.pictures;
    if (index < 0 || index >= static_cast<int>(pictures.size())) {
        m_viewing = false;
        return;
    }
    m_viewImage = m_gui.images.addImage(pictures[std::size_t(index)], 0, 0, nullptr, 0);
    m_viewIndex = index;
}

// Tests the mode sprites on the frame the left button is released. The right and lower edges are
// outside: a sprite at x 1150 with width 100 takes 1150 to 1249. which is written only when the
// result is true.
bool CGEventPart::clickedModeSprite(int& which) {
    if (!released(m_input->mouseLeft)) return false;
    for (int i = 0; i < 3; ++i) {
        auto it = m_sheet->getImages().find(m_modeSprites[i]);
        if (it == m_sheet->getImages().end()) continue;
        const TexturePackerGUI::StaticImage& image = it->second;
        const int x = m_input->mouseX;
        const int y = m_input->mouseY;
        if (x >= image.x && x < image.x + image.width && y >= image.y && y < image.y + image.height) {
            which = i;
            return true;
        }
    }
    return false;
}

void CGEventPart::animateModeSprites() {
    // The list's own sprite stands raised and larger.
    TexturePacker* packer = m_sheet->getPacker();
    // The result 0 stands for no instance, and the calls below skip it.
    auto instance = [&](int i) {
        auto it = m_sheet->getImages().find(m_modeSprites[i]);
        return it == m_sheet->getImages().end() ? 0 : it->second.instanceId;
    };
    const int active = m_mode == kEventList ? 1 : 0;
    const int other = 1 - active;
    if (instance(other)) packer->setSpritePosition(instance(other), float(kModeX), float(kModeY[other]), 100);
    // Taken by reference, so the new angle is stored in the file's variable and outlives the
    // sheet, which switchList rebuilds. The first step takes the picture list from 0.01 to 0.02
    // and the event list from -0.01 to -0.02.
    float& angle = m_mode == kEventList ? g_eventListAngle : g_cgListAngle;
    angle += m_mode == kEventList ? -kTurnStep : kTurnStep;
    if (instance(active)) {
        packer->setSpritePosition(instance(active), float(kRaisedX), float(kModeY[active]), 120);
        packer->rotateSprite(instance(active), angle);
    }
}

// Gives null before init and after dispose, when there is no sheet, and for a number outside 0 to
// 2.
const SpriteInstance* CGEventPart::getModeSprite(int which) const {
    if (!m_sheet || which < 0 || which > 2) return nullptr;
    auto it = m_sheet->getImages().find(m_modeSprites[which]);
    return it == m_sheet->getImages().end() ? nullptr : m_sheet->getPacker()->findInstance(it->second.instanceId);
}

// The mode must be set before init, which loads the page of whichever list m_mode names. Sheet,
// buttons and cells are all replaced, so a caller must not use pointers or iterators to the old
// ones afterwards.
void CGEventPart::switchList(int mode) {
    playSystemSound("select", "click");
    m_mode = mode;
    dispose();
    init();
}

void CGEventPart::replay(const GalleryCell& cell) {
    // A replay is watched from its first line: no skip or auto left over from the story.
    if (NovelPart* novel = m_scene->getNovelPart(); novel && novel->host()) {
        novel->host()->setSkip(false);
        novel->host()->setAuto(false);
    }
    m_scene->startScript(cell.script.c_str(), 0);
    // After startScript: a replayed event must not change the scene away from the gallery.
    m_scene->setScriptChangeEnabled(0);
    // Tells the next update to run the clearing command once, before it takes input.
    m_replaying = true;
}

// clickSound matters only for a cell with a script; a picture cell sounds its click either way. A
// script takes precedence over pictures.
void CGEventPart::openCell(const GalleryCell& cell, bool clickSound) {
    if (!cell.script.empty()) {
        if (clickSound) playSystemSound("menu", "click");
        replay(cell);
        return;
    }
    playSystemSound("menu", "click");
    // Set before showPicture, which clears it again when the cell has no pictures; set afterwards,
    // it would leave an empty viewer open.
    m_viewing = true;
    m_viewKey = cell.key;
    showPicture(0);
}

// Script changes are turned on again because replay turned them off, and that setting must not
// outlast the gallery.
int CGEventPart::leave() {
    playSystemSound("select", "cancel");
    m_scene->setScriptChangeEnabled(1);
    m_scene->popScenePart();
    return -1;
}

// Handles at most one page change, list change, opening or exit a call, and returns right after it
// because the buttons and cells it was looking at may be gone. The result is -1 on every path.
int CGEventPart::update() {
    InputDevice& in = *m_input;
    if (m_replaying) {
        m_replaying = false;
        m_scene->runCommand("[clearImage]");
    }
    if (m_viewing) {
        // Going on is tested first, so it wins over going back or cancelling in the same frame.
        if (released(in.checkA()) || released(in.mouseLeft) || in.wheel < 0) {
            playSystemSound("menu", "click");
            showPicture(m_viewIndex + 1);
        } else if (in.wheel > 0) {
            playSystemSound("menu", "click");
            showPicture(m_viewIndex - 1);
        } else if (released(in.checkB()) || released(in.mouseRight)) {
            playSystemSound("select", "cancel");
            showPicture(kLastPicture);
        }
        return -1;
    }
    if (!m_sheet) return -1;
    int which = -1;
    if (clickedModeSprite(which)) {
        if (which == 1 && m_mode != kEventList) {
            switchList(kEventList);
            return -1;
        }
        if (which == 0 && m_mode != kCgList) {
            switchList(kCgList);
            return -1;
        }
        if (which == 2) return leave();
    } else if (!released(in.mouseLeft) && (released(in.checkB()) || released(in.mouseRight))) {
        return leave();
    }
    animateModeSprites();
    // Comes before the loop below, which reads the pressed state of the buttons.
    m_sheet->update();
    for (std::size_t n = 0; n < m_pageButtons.size(); ++n) {
        // The current page's button is pressed from loadPage on, so only another pressed button
        // means a change of page.
        if (int(n) == m_page || !m_pageButtons[n]->pressed) continue;
        for (std::size_t k = 0; k < m_pageButtons.size(); ++k) {
            if (k == n) continue;
            m_pageButtons[k]->pressed = false;
            m_pageButtons[k]->updateImage();
        }
        loadPage(int(n), true);
        return -1;
    }
    const int mx = in.mouseX;
    const int my = in.mouseY;
    // Checked before dividing, because integer division drops towards zero: a point just left of
    // the grid would otherwise count as column 0.
    if (mx >= kGridX && my >= kGridY) {
        const int column = (mx - kGridX) / kPitchX;
        const int row = (my - kGridY) / kPitchY;
        // The division also gives a column and row for points in the gaps between cells; this
        // limits the hit to the cell's own box.
        const bool inBox = mx < kGridX + kPitchX * column + kCellWidth && my < kGridY + kPitchY * row + kCellHeight;
        auto it = m_cells.find(row * kColumns + column);
        // The column has to be tested as well as the key, since column kColumns of row 0 has the
        // same key as column 0 of row 1.
        if (column < kColumns && row < kRows && inBox && it != m_cells.end()) {
            // Hovering alone moves the cursor, onto locked cells too; only opening needs an
            // unlocked one.
            m_cursorCol = column;
            m_cursorRow = row;
            m_viewKey = it->first;
            if (it->second.unlocked && released(in.mouseLeft)) {
                openCell(it->second, true);
                return -1;
            }
        }
    }
    // The step is held back here and applied only once a cell is known to be there.
    int dc = 0;
    int dr = 0;
    const int pages = getPageCount();
    if (released(in.checkLeft())) {
        if (m_cursorCol > 0) dc = -1;
    } else if (released(in.checkRight())) {
        if (m_cursorCol < kColumns - 1) dc = 1;
    } else if (released(in.checkUp())) {
        if (m_cursorRow > 0) dr = -1;
    } else if (released(in.checkDown())) {
        if (m_cursorRow < kRows - 1) dr = 1;
    } else if (released(in.checkPageUp()) || in.wheel < 0) {
        if (m_page + 1 < pages) {
            // The cursor returns to the first cell because the new page may have fewer cells than
            // the old one.
            m_cursorCol = m_cursorRow = 0;
            loadPage(m_page + 1, true);
        }
        return -1;
    } else if (released(in.checkPageDown()) || in.wheel > 0) {
        if (m_page > 0) {
            m_cursorCol = m_cursorRow = 0;
            loadPage(m_page - 1, true);
        }
        return -1;
    } else if (released(in.checkC())) {
        switchList(m_mode == kCgList ? kEventList : kCgList);
        return -1;
    }
    // A step towards an empty place finds no cell and leaves the cursor where it was. Without a
    // step this finds the cell under the cursor, which the confirm key below then opens.
    auto it = m_cells.find((m_cursorRow + dr) * kColumns + m_cursorCol + dc);
    if (it == m_cells.end()) return -1;
    m_cursorCol += dc;
    m_cursorRow += dr;
    if (!it->second.unlocked) return -1;
    if (released(in.checkA())) {
        m_viewKey = it->first;
        openCell(it->second, false);
    }
    return -1;
}

// Draws nothing, not even the counter, while the picture has no plane or texture.
void CGEventPart::drawViewer() {
    const ImageLayer::ImagePlane* plane = m_viewImage == -1 ? nullptr : m_gui.images.findImage(m_viewImage);
    if (plane == nullptr || plane->texture == nullptr) return;
    m_graphics.drawScreenPicture(plane->texture, plane->x, plane->y, 0xFFFFFFFF);
    auto it = m_cells.find(m_viewKey);
    const int count = it == m_cells.end() ? 0 : static_cast<int>(it->second.pictures.size());
    char text[32];
    // The index counts from 0 and the display from 1, so the first of five pictures reads 1/5. Two
    // ints with the slash need at most 24 bytes, so the buffer is large enough.
    std::snprintf(text, sizeof text, "%d/%d", m_viewIndex + 1, count);
    if (m_text) {
        m_text->addString(30, 690, text, 21, 0xffffffff);
        m_text->draw();
    }
}

// True only when the grid itself was drawn; the viewer and a running script give false.
bool CGEventPart::draw() {
    if (m_viewing) {
        drawViewer();
        return false;
    }
    // While a script runs, the gallery draws nothing and leaves the screen to the replay.
    if (m_scene->isNovelRunning()) return false;
    if (m_sheet) m_sheet->draw();
    const int cursorKey = m_cursorRow * kColumns + m_cursorCol;
    for (const auto& [key, cell] : m_cells) {
        // Undoes the key made in loadPage: the remainder is the column and the quotient the row.
        const int x = kGridX + kPitchX * (key % kColumns);
        const int y = kGridY + kPitchY * (key / kColumns);
        // The box starts 3 pixels out from the thumbnail and is 6 larger, which leaves a border of
        // 3 on each side. It is drawn first, so the thumbnail lies over it.
        m_graphics.drawRect(x - 3, y - 3, cell.width + 6, cell.height + 6, key == cursorKey ? kCursorBox : kCellBox,
                            true);
        const ImageLayer::ImagePlane* plane = cell.image == -1 ? nullptr : m_gui.images.findImage(cell.image);
        if (plane && plane->texture) {
            m_graphics.drawTexture(plane->texture, x, y, plane->u0, plane->v0, plane->u1, plane->v1, 0xFFFFFFFF);
        }
        if (!cell.unlocked) {
            // The lock picture is loaded once and shared by the locked cells, drawn over each
            // thumbnail from the same corner.
            const ImageLayer::ImagePlane* lock = m_lockImage == -1 ? nullptr : m_gui.images.findImage(m_lockImage);
            if (lock && lock->texture) {
                m_graphics.drawTexture(lock->texture, x, y, lock->u0, lock->v0, lock->u1, lock->v1, 0xFFFFFFFF);
            }
        }
    }
    return true;
}
