/*
 * Runs a page that shows one party member at a time: it turns a frame of input into changes of
 * member, row and list, and returns a Request for what the caller has to carry out. open creates
 * the list, the face buttons and the member's sprites, and close takes them away again; m_list
 * being set is what marks the page as open. Buttons and sprites sit in the context's sheet, so
 * they have to be taken out of it explicitly. m_listMode decides whether the up, down and confirm
 * keys serve the rows or the list.
 */
#include "kari/status/MemberRowPage.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerButton.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/MemberStatusDraw.h"
#include "kari/status/StatusText.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kFiguresX = 460, kFiguresY = 20;
constexpr int kCaptionX = 660, kCaptionY = 520;
constexpr int kNoMemberX = 150, kNoMemberY = 60;
}  // namespace

MemberRowPage::MemberRowPage(const StatusContext& context, const MemberRowLayout& layout)
    : m_context(context), m_layout(layout), m_frames(context.gui.graphic, layout.frameFile) {}

// The face buttons are raw pointers that the sheet also holds, so they have to be removed before
// the page goes away.
MemberRowPage::~MemberRowPage() { close(); }

// The index is not checked, so the party must not be empty; hasMember is the test to make first.
Mikata& MemberRowPage::member() const { return *m_context.kari.getParty()[std::size_t(m_memberIndex)]; }

int MemberRowPage::memberCount() const { return std::min(int(m_context.kari.getParty().size()), kMaxMembers); }

void MemberRowPage::open() {
    m_list =
        std::make_unique<PageSelectDialog>(m_context.gui, kListRows, m_layout.listColumn, kListRowHeight, kListTexture);
    m_list->frameOption = false;
    m_list->cancelOption = false;
    m_list->shown = false;
    m_memberIndex = 0;
    // Clears faces left from an earlier open, so opening twice without a close does not double
    // them.
    removeFaces();
    layoutFrames(false);
    m_listMode = false;
    placeMemberSprites();
    addFaces();
    m_row = 0;
}

// Places one button per shown member, in party order, so a button's index in m_faces is also the
// member index that update selects.
void MemberRowPage::addFaces() {
    TexturePacker& packer = *m_context.sheet->getPacker();
    const SpriteFrame* frame = packer.findSprite("equip_waku");
    const int frameHeight = frame ? int(frame->h) : 0;
    const auto& party = m_context.kari.getParty();
    for (int k = 0; k < memberCount(); ++k) {
        const std::string name = "small_" + statustext::faceKey(*party[std::size_t(k)], &m_context.kari.getFlags());
        const SpriteFrame* face = packer.findSprite(name);
        const int faceHeight = face ? int(face->h) : 0;
        // The small faces stand on the highlight frame's floor, whatever their height.
        auto* button = new TexturePackerButton(&packer, name, kFacesX + kFacesPitch * k,
                                               kFacesY + (frameHeight - 16) - faceHeight);
        m_context.sheet->buttons.push_back(button);
        m_faces.push_back(button);
    }
}

void MemberRowPage::removeFaces() {
    auto& buttons = m_context.sheet->buttons;
    for (TexturePackerButton* face : m_faces) {
        // Taken out of the sheet before the delete, or the sheet would keep a dangling pointer.
        std::erase(buttons, face);
        delete face;
    }
    m_faces.clear();
}

void MemberRowPage::removeSprites() {
    TexturePacker& packer = *m_context.sheet->getPacker();
    for (int* sprite : {&m_faceSprite, &m_plateSprite, &m_paraSprite, &m_highlightSprite}) {
        // Zero means no sprite is placed. Resetting each id makes a second call harmless to
        // sprites added since.
        if (*sprite) packer.removeSprite(*sprite);
        *sprite = 0;
    }
}

void MemberRowPage::close() {
    // Without a list the page is already closed, so the destructor can call this after an explicit
    // close and leave the sheet untouched.
    if (!m_list) return;
    removeFaces();
    removeSprites();
    m_list.reset();
    m_listMode = false;
}

void MemberRowPage::layoutFrames(bool withList) {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    m_frames.layout(vertices, 100, 15, 550, 340, kWhite);
    if (withList) m_frames.layout(vertices, 700, 15, m_layout.listFrameWidth, 500, kWhite);
}

void MemberRowPage::placeMemberSprites() {
    // Removal comes before the member check, so an emptied party leaves no old face or name plate
    // behind.
    removeSprites();
    if (!hasMember()) return;
    TexturePacker& packer = *m_context.sheet->getPacker();
    const Mikata& m = member();
    m_faceSprite = packer.addSprite("face_" + statustext::faceKey(m, &m_context.kari.getFlags()), 110, 25, kWhite);
    m_plateSprite = packer.addSprite(m.charaName, 110, 245, kWhite);
    m_paraSprite = packer.addSprite(m_layout.paraSprite, 350, 25, kWhite);
    m_highlightSprite = packer.addSprite("equip_waku", float(kFacesX + kFacesPitch * m_memberIndex), kFacesY, kWhite);
}

void MemberRowPage::selectMember(int index) {
    if (index < 0 || index >= memberCount()) return;
    // The open list was filled for the previous member, so it is closed before the index changes.
    // The row stays where it was.
    hideList();
    m_memberIndex = index;
    placeMemberSprites();
}

void MemberRowPage::showList() {
    layoutFrames(true);
    m_listMode = true;
}

void MemberRowPage::hideList() {
    m_listMode = false;
    // The list is null before open and after close, hence the test.
    if (m_list) m_list->hide();
    layoutFrames(false);
}

MemberRowPage::Request MemberRowPage::update() {
    InputDevice& in = m_context.gui.input;
    const int count = memberCount();
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        // Cancel steps back one level: out of the list first, and out of the page only when no
        // list is open.
        if (!m_listMode) return Request::Close;
        hideList();
        return Request::None;
    }
    // Stops here with an empty party, after cancel had its chance, because the wrapping below
    // divides by count.
    if (count == 0) return Request::None;
    if (in.checkLeft() == BUTTON_RELEASED) {
        // Left and right work in list mode too, and selectMember then closes the list. From member
        // 0 of 4, left gives (0 + 4 - 1) % 4 = 3.
        selectMember((m_memberIndex + count - 1) % count);
        return Request::None;
    }
    if (in.checkRight() == BUTTON_RELEASED) {
        selectMember((m_memberIndex + 1) % count);
        return Request::None;
    }
    if (!m_listMode) {
        if (in.checkUp() == BUTTON_RELEASED) {
            m_row = (m_row + m_layout.rows - 1) % m_layout.rows;
            return Request::None;
        }
        if (in.checkDown() == BUTTON_RELEASED) {
            m_row = (m_row + 1) % m_layout.rows;
            return Request::None;
        }
        if (in.checkA() == BUTTON_RELEASED) return Request::OpenRow;
    } else {
        int result = m_list->updateMouse();
        // Keys are read only when the mouse gave no result, so a frame yields at most one
        // decision.
        if (result == PageSelectDialog::RESULT_NONE) result = m_list->updateKey();
        if (result == PageSelectDialog::RESULT_DECIDED) return Request::DecideLine;
    }
    for (int k = 0; k < int(m_faces.size()); ++k) {
        if (!m_faces[std::size_t(k)]->pressed) continue;
        // The press is consumed here; left set, it would select this member again on the next
        // frame.
        m_faces[std::size_t(k)]->pressed = false;
        m_faces[std::size_t(k)]->updateImage();
        selectMember(k);
        return Request::None;
    }
    const MemberRowLayout& l = m_layout;
    if (in.mouseLeft == BUTTON_RELEASED && in.mouseX >= l.rowX && in.mouseX < l.rowX + l.rowWidth &&
        in.mouseY >= l.rowY && in.mouseY < l.rowY + l.rowHeight * l.rows) {
        // The bounds above keep the result within 0 and rows - 1. With rowY 100 and rowHeight 30,
        // a click at 165 gives 65 / 30 = row 2. This also works in list mode, so another row can
        // be opened directly.
        m_row = (in.mouseY - l.rowY) / l.rowHeight;
        return Request::OpenRow;
    }
    return Request::None;
}

void MemberRowPage::drawNoMember() {
    if (!m_context.text) return;
    m_context.text->addString(kNoMemberX, kNoMemberY, statustext::kNoMemberText, 0, kWhite);
    m_context.text->draw();
}

void MemberRowPage::draw(bool parametersView, const char* caption) {
    DirectGraphic& g = m_context.gui.graphic;
    const MemberRowLayout& l = m_layout;
    m_frames.draw();
    m_context.sheet->draw();
    if (!hasMember()) {
        drawNoMember();
        return;
    }
    const int rowY = l.rowY + l.rowHeight * m_row;
    // The fill goes under the figures and the outline over them, and the highlight advances only
    // after both, so the two share one phase.
    m_highlight.drawFill(g, l.rowX, rowY, l.rowWidth, l.rowHeight);
    MemberStatusDraw::draw(m_context, kFiguresX, kFiguresY, member(), parametersView);
    if (m_context.text) {
        if (caption) m_context.text->addString(kCaptionX, kCaptionY, caption, 0, kWhite);
        m_context.text->draw();
    }
    if (m_listMode) m_list->draw();
    m_highlight.drawOutline(g, l.rowX, rowY, l.rowWidth, l.rowHeight);
    m_highlight.advance(m_row);
}
