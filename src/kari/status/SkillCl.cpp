/*
 * Fills a member's skill slots from the skills that member has learned. The inherited page
 * supplies the member, the row and the drawing; this code builds the list for an opened row and
 * writes the chosen skill's id into the slot.
 */
#include "kari/status/SkillCl.h"

#include "gui/PageSelectDialog.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

namespace {

constexpr int kNameColumns = 18;
constexpr MemberRowLayout kLayout{
    "window_skill.png",  "status_para_s",    250, 230, 700, 40, SkillCl::kRowX, SkillCl::kRowY, SkillCl::kRowWidth,
    SkillCl::kRowHeight, Mikata::kSkillSlots};

}  // namespace

SkillCl::SkillCl(const StatusContext& context) : MemberRowTab(context, kLayout) {}

SkillCl::~SkillCl() { close(); }

int SkillCl::open() {
    m_page.open();
    return 0;
}

void SkillCl::close() {
    m_page.close();
    m_listSkills.clear();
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
    PageSelectDialog& list = *m_page.getList();
    list.setItems(lines, 0, nullptr);
    list.frameOption = false;
    list.cancelOption = false;
    list.setPosition(kLayout.listX, kLayout.listY);
    list.cursor = cursor > 0 && cursor < int(lines.size()) ? cursor : 0;
}

void SkillCl::openRow(int row) {
    if (!m_page.hasMember()) return;
    m_page.setRow(row);
    m_page.showList();
    // fillList() dereferences the page's list, so it comes after showList().
    fillList(0);
}

void SkillCl::setSkill(int line) {
    if (line < 0 || line >= int(m_listSkills.size())) return;
    member().skillSlots[std::size_t(getRow())] = line == 0 ? 0 : m_listSkills[std::size_t(line)]->id;
    fillList(line);
}

void SkillCl::draw() { m_page.draw(false, nullptr); }
