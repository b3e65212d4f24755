#pragma once
// The skill slot page: which of a member's learned skills fill its five
// slots. Members are picked as on the equipment page; a slot's row opens the
// list of learned skills.
#include <memory>
#include <string>
#include <vector>

#include "graphics/WindowImageDraw.h"
#include "kari/status/RowHighlight.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;
class PageSelectDialog;
class Skill;
class TexturePackerButton;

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

    int getMemberIndex() const { return m_memberIndex; }
    int getRow() const { return m_row; }
    bool isListMode() const { return m_listMode; }
    PageSelectDialog* getList() const { return m_list.get(); }
    const std::vector<const Skill*>& getListSkills() const { return m_listSkills; }

private:
    Mikata& member() const;
    int memberCount() const;
    void fillList(int cursor);
    void layoutFrames(bool withList);
    void placeMemberSprites();
    void removeFaces();
    void removeSprites();

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_skill.png"};
    std::unique_ptr<PageSelectDialog> m_list;
    std::vector<const Skill*> m_listSkills;  // parallel to the list; null for the first line
    int m_memberIndex = 0;
    int m_row = 0;
    bool m_listMode = false;
    int m_faceSprite = 0, m_plateSprite = 0, m_paraSprite = 0, m_highlightSprite = 0;
    std::vector<TexturePackerButton*> m_faces;
    RowHighlight m_highlight;
};
