#pragma once
// The skill slot page: which of a member's learned skills fill its five
// slots. Members are picked as on the equipment page; a slot's row opens the
// list of learned skills.
#include <string>
#include <vector>

#include "kari/status/MemberRowTab.h"
#include "kari/status/StatusContext.h"

class Mikata;
class PageSelectDialog;
class Skill;

class SkillCl : public MemberRowTab {
public:
    static constexpr int kRowX = 440, kRowY = 135, kRowWidth = 200, kRowHeight = 24;
    static constexpr const char* kTakeOff = "スキルを外す";

    explicit SkillCl(const StatusContext& context);
    ~SkillCl() override;

    int open() override;
    void close() override;
    void draw() override;

    void openRow(int row) override;
    // Sets the slot from list line i (line 0 empties it).
    void setSkill(int line);

    const std::vector<const Skill*>& getListSkills() const { return m_listSkills; }

private:
    void decideLine(int line) override { setSkill(line); }
    void fillList(int cursor);

    std::vector<const Skill*> m_listSkills;  // parallel to the list; null for the first line
};
