#pragma once
// The skill use page: a member casts a healing skill outside battle, on one
// chosen member or on the whole party, paying its MP.
#include <memory>
#include <vector>

#include "graphics/WindowImageDraw.h"
#include "kari/status/PartyPanels.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;
class PageSelectDialog;
class Skill;

class SkillUseCl : public StatusPart::SubPart {
public:
    static constexpr int kPartyHeal = 51;
    static constexpr int kFirstFieldKind = 50, kLastFieldKind = 59;

    explicit SkillUseCl(const StatusContext& context);
    ~SkillUseCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    void setCaster(int index);
    // The caster casts list line i; a skill for one member starts the choice.
    void decideSkill(int line);
    // The pending skill heals member t.
    void decideTarget(int t);

    int getCaster() const { return m_caster; }
    bool isChoosingSkill() const { return m_choosingSkill; }
    bool isChoosingTarget() const { return m_choosingTarget; }
    const Skill* getPending() const { return m_pending; }
    PageSelectDialog* getSkillList() const { return m_skills.get(); }
    PageSelectDialog* getTargetList() const { return m_targets.get(); }
    const std::vector<const Skill*>& getListSkills() const { return m_listSkills; }

private:
    int memberCount() const { return m_panels.count(); }
    Mikata& caster() const;
    void layout();
    void buildSkillList();
    void buildTargetList();
    void clearTargets();
    static int runList(PageSelectDialog& list);

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_manage.png"};
    PartyPanels m_panels;
    std::unique_ptr<PageSelectDialog> m_skills;
    std::unique_ptr<PageSelectDialog> m_targets;
    std::vector<const Skill*> m_listSkills;
    int m_caster = 0;
    const Skill* m_pending = nullptr;
    bool m_choosingSkill = false;
    bool m_choosingTarget = false;
};
