#pragma once
// The skill slot page: which of a member's learned skills fill its five
// slots. Members are picked as on the equipment page; a slot's row opens the
// list of learned skills.
#include <string>
#include <vector>

#include "kari/status/MemberRowPage.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;
class PageSelectDialog;
class Skill;

class SkillCl : public StatusPart::SubPart {
public:
    static constexpr int kRowX = 440, kRowY = 135, kRowWidth = 200, kRowHeight = 24;
    static constexpr const char* kTakeOff = "スキルを外す";

    explicit SkillCl(const StatusContext& context);
    ~SkillCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    void selectMember(int index);
    void openRow(int row);
    // Sets the slot from list line i (line 0 empties it).
    void setSkill(int line);

    int getMemberIndex() const { return m_page.getMemberIndex(); }
    int getRow() const { return m_page.getRow(); }
    bool isListMode() const { return m_page.isListMode(); }
    PageSelectDialog* getList() const { return m_page.getList(); }
    const std::vector<const Skill*>& getListSkills() const { return m_listSkills; }

private:
    Mikata& member() const { return m_page.member(); }
    void fillList(int cursor);

    StatusContext m_context;
    MemberRowPage m_page;
    std::vector<const Skill*> m_listSkills;  // parallel to the list; null for the first line
};
