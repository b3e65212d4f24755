#include "kari/status/EquipCl.h"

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

constexpr int kListRows = 22, kListColumn = 400, kListRowHeight = 21, kListTexture = 256;
constexpr int kListX = 700, kListY = 39;
constexpr int kFacesX = 160, kFacesPitch = 100, kFacesY = 370;
constexpr int kNameColumns = 30;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct ValueLabel {
    Stat stat;
    const char* label;
};
// The order of the comparison text.
constexpr ValueLabel kCompared[] = {{Stat::Attack, "攻撃"},      {Stat::Defence, "防御"}, {Stat::Magic, "魔力"},
                                    {Stat::MagicResist, "耐魔"}, {Stat::Hp, "ＨＰ"},      {Stat::Mp, "ＭＰ"}};

}  // namespace

EquipCl::EquipCl(const StatusContext& context) : m_context(context) {}

EquipCl::~EquipCl() { close(); }

Mikata& EquipCl::member() const { return *m_context.kari.getParty()[std::size_t(m_memberIndex)]; }

int EquipCl::open() {
    m_list = std::make_unique<PageSelectDialog>(m_context.gui, kListRows, kListColumn, kListRowHeight, kListTexture);
    m_list->listener = this;
    m_list->frameOption = false;
    m_list->cancelOption = false;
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
    const int count = std::min(int(party.size()), 4);
    for (int k = 0; k < count; ++k) {
        const std::string name = "small_" + statustext::faceKey(*party[std::size_t(k)], &m_context.kari.getFlags());
        const SpriteFrame* face = packer.findSprite(name);
        const int faceHeight = face ? int(face->h) : 0;
        auto* button = new TexturePackerButton(&packer, name, kFacesX + kFacesPitch * k,
                                               kFacesY + (frameHeight - 16) - faceHeight);
        m_context.sheet->buttons.push_back(button);
        m_faces.push_back(button);
    }
    m_row = 0;
    m_comparison.clear();
    return 0;
}

void EquipCl::removeFaces() {
    auto& buttons = m_context.sheet->buttons;
    for (TexturePackerButton* face : m_faces) {
        std::erase(buttons, face);
        delete face;
    }
    m_faces.clear();
}

void EquipCl::close() {
    if (!m_list) return;
    removeFaces();
    TexturePacker& packer = *m_context.sheet->getPacker();
    for (int* sprite : {&m_faceSprite, &m_plateSprite, &m_paraSprite, &m_highlightSprite}) {
        if (*sprite) packer.removeSprite(*sprite);
        *sprite = 0;
    }
    m_list.reset();
    m_listItems.clear();
    m_listMode = false;
}

void EquipCl::layoutFrames(bool withList) {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    m_frames.layout(vertices, 100, 15, 550, 340, kWhite);
    if (withList) m_frames.layout(vertices, 700, 15, 500, 500, kWhite);
}

void EquipCl::placeMemberSprites() {
    TexturePacker& packer = *m_context.sheet->getPacker();
    for (int* sprite : {&m_faceSprite, &m_plateSprite, &m_paraSprite, &m_highlightSprite}) {
        if (*sprite) packer.removeSprite(*sprite);
        *sprite = 0;
    }
    const Mikata& m = member();
    m_faceSprite = packer.addSprite("face_" + statustext::faceKey(m, &m_context.kari.getFlags()), 110, 25, kWhite);
    m_plateSprite = packer.addSprite(m.charaName, 110, 245, kWhite);
    m_paraSprite = packer.addSprite("status_para", 350, 25, kWhite);
    m_highlightSprite = packer.addSprite("equip_waku", float(kFacesX + kFacesPitch * m_memberIndex), kFacesY, kWhite);
}

void EquipCl::selectMember(int index) {
    const int count = std::min(int(m_context.kari.getParty().size()), 4);
    if (index < 0 || index >= count) return;
    m_listMode = false;
    if (m_list) m_list->hide();
    layoutFrames(false);
    m_memberIndex = index;
    placeMemberSprites();
}

int EquipCl::rowValue(const Buki* item) const {
    if (item == nullptr) return 0;
    return m_row == 0 ? statOf(item->bonus, Stat::Attack) : statOf(item->bonus, Stat::Defence);
}

const char* EquipCl::mark(int value, int current) { return value > current ? "↑" : value == current ? "＝" : "↓"; }

void EquipCl::fillList(int cursor) {
    const Mikata& m = member();
    const int wornId = m.equipment[std::size_t(m_row)];
    const int current = rowValue(wornId > 0 ? m_context.kari.getBuki(wornId) : nullptr);
    std::vector<PageSelectItem> lines{{kTakeOff, ""}};
    m_listItems.assign(1, nullptr);
    for (const auto& [id, count] : m_context.kari.getInventory()) {
        const Buki* item = m_context.kari.getBuki(id);
        if (item == nullptr || item->kind != rowKind(m_row) || !item->allowedMembers.contains(m.id)) continue;
        lines.push_back({statustext::format("%s %2d %s", statustext::padColumns(item->name, kNameColumns).c_str(),
                                            count, mark(rowValue(item), current)),
                         item->description});
        m_listItems.push_back(item);
    }
    m_list->setItems(lines, 0, nullptr);
    m_list->frameOption = false;
    m_list->setPosition(kListX, kListY);
    m_list->cursor = 0;
    if (cursor > 0 && cursor < int(lines.size())) m_list->cursor = cursor;
}

void EquipCl::openRow(int row) {
    m_row = row;
    m_comparison.clear();
    if (row == kLookRow) {
        if (!m_context.kari.isInBattle()) {
            Mikata& m = member();
            m.alternateLook = m.alternateLook ? 0 : 1;
            m_context.kari.createSpineChara(m.id);
        }
        return;
    }
    layoutFrames(true);
    m_listMode = true;
    fillList(0);
}

void EquipCl::equip(int line) {
    if (line < 0 || line >= int(m_listItems.size())) return;
    const int newId = line == 0 ? Mikata::kNoEquipment : m_listItems[std::size_t(line)]->id;
    m_context.kari.changeEquipment(member(), m_row, newId);
    fillList(line);
}

std::string EquipCl::comparisonText(const Buki& item) const {
    std::string text = item.name + "(";
    for (const ValueLabel& v : kCompared) {
        const int value = statOf(item.bonus, v.stat);
        if (value != 0) text += statustext::format("%s%d", v.label, value);
    }
    text += ")\n";
    const int wornId = member().equipment[std::size_t(m_row)];
    const Buki* worn = wornId > 0 ? m_context.kari.getBuki(wornId) : nullptr;
    int entries = 0;
    for (const ValueLabel& v : kCompared) {
        const int d = statOf(item.bonus, v.stat) - (worn ? statOf(worn->bonus, v.stat) : 0);
        if (d == 0) continue;
        text += statustext::format(d > 0 ? "%s+%2d" : "%s%3d", v.label, d);
        if (++entries % 2 == 0 && v.stat != Stat::Mp) text += "\n";
    }
    return text;
}

void EquipCl::onCursor(PageSelectDialog*, int, int newIndex) {
    m_comparison.clear();
    if (newIndex > 0 && newIndex < int(m_listItems.size()) && m_listItems[std::size_t(newIndex)])
        m_comparison = comparisonText(*m_listItems[std::size_t(newIndex)]);
}

int EquipCl::update() {
    InputDevice& in = m_context.gui.input;
    const int count = std::min(int(m_context.kari.getParty().size()), 4);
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
            m_row = (m_row + kRows - 1) % kRows;
            return 0;
        }
        if (in.checkDown() == BUTTON_RELEASED) {
            m_row = (m_row + 1) % kRows;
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
            equip(m_list->cursor);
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
        in.mouseY < kRowY + kRowHeight * kRows) {
        openRow((in.mouseY - kRowY) / kRowHeight);
    }
    return 0;
}

void EquipCl::draw() {
    DirectGraphic& g = m_context.gui.graphic;
    m_frames.draw();
    m_context.sheet->draw();
    const int rowY = kRowY + kRowHeight * m_row;
    m_highlight.drawFill(g, kRowX, rowY, kRowWidth, kRowHeight);
    MemberStatusDraw::draw(m_context, 460, 20, member(), true);
    if (m_context.text) {
        m_context.text->addString(660, 520, m_comparison.c_str(), 0, kWhite);
        m_context.text->draw();
    }
    if (m_listMode) m_list->draw();
    m_highlight.drawOutline(g, kRowX, rowY, kRowWidth, kRowHeight);
    m_highlight.advance(m_row);
}
