#include "kari/status/SkillCl.h"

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

constexpr int kListRows = 22, kListColumn = 230, kListRowHeight = 21, kListTexture = 256;
constexpr int kListX = 700, kListY = 40;
constexpr int kFacesX = 160, kFacesPitch = 100, kFacesY = 370;
constexpr int kNameColumns = 18, kMaxMembers = 4;
constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

SkillCl::SkillCl(const StatusContext& context) : m_context(context) {}

SkillCl::~SkillCl() { close(); }

Mikata& SkillCl::member() const { return *m_context.kari.getParty()[std::size_t(m_memberIndex)]; }

int SkillCl::memberCount() const { return std::min(int(m_context.kari.getParty().size()), kMaxMembers); }

int SkillCl::open() {
    m_list = std::make_unique<PageSelectDialog>(m_context.gui, kListRows, kListColumn, kListRowHeight, kListTexture);
    m_list->shown = false;
    m_memberIndex = 0;
    removeFaces();
    layoutFrames(false);
    m_listMode = false;
    placeMemberSprites();
    TexturePacker& packer = *m_context.sheet->getPacker();
    const SpriteFrame* frame = packer.findSprite("equip_waku");
    const int frameHeight = frame ? int(frame->h) : 0;
    const auto& party = m_context.kari.getParty();
    for (int k = 0; k < memberCount(); ++k) {
        const std::string name = "small_" + statustext::faceKey(*party[std::size_t(k)], &m_context.kari.getFlags());
        const SpriteFrame* face = packer.findSprite(name);
        const int faceHeight = face ? int(face->h) : 0;
        auto* button = new TexturePackerButton(&packer, name, kFacesX + kFacesPitch * k,
                                               kFacesY + (frameHeight - 16) - faceHeight);
        m_context.sheet->buttons.push_back(button);
        m_faces.push_back(button);
    }
    m_row = 0;
    return 0;
}

void SkillCl::removeFaces() {
    auto& buttons = m_context.sheet->buttons;
    for (TexturePackerButton* face : m_faces) {
        std::erase(buttons, face);
        delete face;
    }
    m_faces.clear();
}

void SkillCl::removeSprites() {
    TexturePacker& packer = *m_context.sheet->getPacker();
    for (int* sprite : {&m_faceSprite, &m_plateSprite, &m_paraSprite, &m_highlightSprite}) {
        if (*sprite) packer.removeSprite(*sprite);
        *sprite = 0;
    }
}

void SkillCl::close() {
    if (!m_list) return;
    removeFaces();
    removeSprites();
    m_list.reset();
    m_listSkills.clear();
    m_listMode = false;
}

void SkillCl::layoutFrames(bool withList) {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    m_frames.layout(vertices, 100, 15, 550, 340, kWhite);
    if (withList) m_frames.layout(vertices, 700, 15, 250, 500, kWhite);
}

void SkillCl::placeMemberSprites() {
    removeSprites();
    TexturePacker& packer = *m_context.sheet->getPacker();
    const Mikata& m = member();
    m_faceSprite = packer.addSprite("face_" + statustext::faceKey(m, &m_context.kari.getFlags()), 110, 25, kWhite);
    m_plateSprite = packer.addSprite(m.charaName, 110, 245, kWhite);
    m_paraSprite = packer.addSprite("status_para_s", 350, 25, kWhite);
    m_highlightSprite = packer.addSprite("equip_waku", float(kFacesX + kFacesPitch * m_memberIndex), kFacesY, kWhite);
}

void SkillCl::selectMember(int index) {
    if (index < 0 || index >= memberCount()) return;
    m_listMode = false;
    if (m_list) m_list->hide();
    layoutFrames(false);
    m_memberIndex = index;
    placeMemberSprites();
}

void SkillCl::fillList(int cursor) {
    std::vector<PageSelectItem> lines{{kTakeOff, ""}};
    m_listSkills.assign(1, nullptr);
    for (int id : member().learnedSkills) {
        const Skill* skill = m_context.kari.getSkill(id);
        if (skill == nullptr) continue;
        lines.push_back(
            {statustext::format("%s MP%d", statustext::padColumns(skill->name, kNameColumns).c_str(), skill->mpCost),
             skill->description});
        m_listSkills.push_back(skill);
    }
    m_list->setItems(lines, 0, nullptr);
    m_list->frameOption = false;
    m_list->cancelOption = false;
    m_list->setPosition(kListX, kListY);
    m_list->cursor = cursor > 0 && cursor < int(lines.size()) ? cursor : 0;
}

void SkillCl::openRow(int row) {
    m_row = row;
    layoutFrames(true);
    m_listMode = true;
    fillList(0);
}

void SkillCl::setSkill(int line) {
    if (line < 0 || line >= int(m_listSkills.size())) return;
    member().skillSlots[std::size_t(m_row)] = line == 0 ? 0 : m_listSkills[std::size_t(line)]->id;
    fillList(line);
}

int SkillCl::update() {
    InputDevice& in = m_context.gui.input;
    const int count = memberCount();
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        if (!m_listMode) return 1;
        m_listMode = false;
        m_list->hide();
        layoutFrames(false);
        return 0;
    }
    if (in.checkLeft() == BUTTON_RELEASED) {
        selectMember((m_memberIndex + count - 1) % count);
        return 0;
    }
    if (in.checkRight() == BUTTON_RELEASED) {
        selectMember((m_memberIndex + 1) % count);
        return 0;
    }
    if (!m_listMode) {
        if (in.checkUp() == BUTTON_RELEASED) {
            m_row = (m_row + Mikata::kSkillSlots - 1) % Mikata::kSkillSlots;
            return 0;
        }
        if (in.checkDown() == BUTTON_RELEASED) {
            m_row = (m_row + 1) % Mikata::kSkillSlots;
            return 0;
        }
        if (in.checkA() == BUTTON_RELEASED) {
            openRow(m_row);
            return 0;
        }
    } else {
        int result = m_list->updateMouse();
        if (result == PageSelectDialog::RESULT_NONE) result = m_list->updateKey();
        if (result == PageSelectDialog::RESULT_DECIDED) {
            setSkill(m_list->cursor);
            return 0;
        }
    }
    for (int k = 0; k < int(m_faces.size()); ++k) {
        if (!m_faces[std::size_t(k)]->pressed) continue;
        m_faces[std::size_t(k)]->pressed = false;
        m_faces[std::size_t(k)]->updateImage();
        selectMember(k);
        return 0;
    }
    if (in.mouseLeft == BUTTON_RELEASED && in.mouseX >= kRowX && in.mouseX < kRowX + kRowWidth && in.mouseY >= kRowY &&
        in.mouseY < kRowY + kRowHeight * Mikata::kSkillSlots) {
        openRow((in.mouseY - kRowY) / kRowHeight);
    }
    return 0;
}

void SkillCl::draw() {
    DirectGraphic& g = m_context.gui.graphic;
    m_frames.draw();
    m_context.sheet->draw();
    const int rowY = kRowY + kRowHeight * m_row;
    m_highlight.drawFill(g, kRowX, rowY, kRowWidth, kRowHeight);
    MemberStatusDraw::draw(m_context, 460, 20, member(), false);
    if (m_context.text) m_context.text->draw();
    if (m_listMode) m_list->draw();
    m_highlight.drawOutline(g, kRowX, rowY, kRowWidth, kRowHeight);
    m_highlight.advance(m_row);
}
