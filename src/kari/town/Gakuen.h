#pragma once
// The school hub between dungeons: on entry it settles the last sortie's
// quest, gives back the members a quest sent home and heals the party; its
// menu leads to a sortie, the quest board, the shop, skill learning and the
// status menu, beside a member's portrait and greeting.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ScenePart.h"
#include "gui/GuiContext.h"
#include "gui/LevelMenuListener.h"
#include "kari/MasterTable.h"
#include "kari/town/TownPicture.h"

class DungeonData;
class Kari;
class LevelMenu;
class MersenneTwister;
class Mikata;
class MusicLib;
class Quest;
class SceneBase;
class Skill;

struct HubVoiceLine {
    std::string chara;
    std::string voice;  // may be empty: a portrait without a voice
};

struct SortieEntry {
    const DungeonData* dungeon = nullptr;
    const Quest* quest = nullptr;  // null for a destination without accepted quest
    bool cleared = false;
};

// One row of the skill-learning list of a member.
struct SkillRow {
    const Skill* skill = nullptr;
    bool learned = false;
    bool enabled = false;
    std::string text;
};

class Gakuen : public ScenePart, public LevelMenuListener {
public:
    enum Mode : int { MainMenu = 0, Sortie = 1, Shop = 2, SkillLearning = 3, QuestBoard = 4 };
    static constexpr int kPortraitX = 700;
    static constexpr int kScreenBottom = 720;
    // Flags that open the skill groups, and the one that lets member 2 learn the common skills.
    static constexpr int kHubFlag = 1100;
    static constexpr int kSecretSkillFlag = 5201, kSpecialSkillFlag = 5200, kCommonSkillFlag = 808;

    Gakuen(const GuiContext& gui, SceneBase* scene, Kari* kari, MersenneTwister* random, MusicLib* music);
    ~Gakuen() override;

    void init() override;
    int update() override;
    bool draw() override;
    void dispose() override;

    bool onSelect(PageSelectDialog* dialog, const std::string& menu, const std::string& text, int index) override;
    bool setMode(int mode);

    // The hub's parts that need no screen, for the hub itself and for tests.
    // Lines of "gakuen_voice.csv" for the party and the episode.
    void loadVoiceList(const CsvRows& rows);
    // The accepted quest's completion on entry: an item or monster quest whose
    // target is met gets its completion flag and starts its script.
    void checkQuestClear();
    std::vector<SortieEntry> makeSortieList() const;
    std::vector<std::string> makeQuestBoardRows(std::vector<const Quest*>& quests) const;
    std::vector<SkillRow> makeSkillList(const Mikata& member) const;
    // Learns the skill when the points allow, or unlearns it (emptying its slots).
    void toggleSkill(Mikata& member, const Skill& skill);
    // The sortie's choice: members a quest does not take leave until the next entry.
    void chooseSortie(const SortieEntry& entry);
    // Accepts the quest of the board (once), starting its script once.
    void acceptQuest(const Quest& quest);
    static int shopLevelFor(int episode);

    const std::vector<HubVoiceLine>& getShopLines() const { return m_shopLines; }
    const std::map<int, std::vector<HubVoiceLine>>& getQuestLines() const { return m_questLines; }
    int getMode() const { return m_mode; }
    LevelMenu* getMenu() const { return m_menu.get(); }
    const std::string& getPortraitName() const { return m_portraitName; }
    const std::string& getNextScene() const { return m_nextScene; }
    const std::array<int, 4>& getTarget() const { return m_target; }
    bool isCompletionScriptStarted() const { return m_completionScriptStarted; }

private:
    int episode() const;
    bool isFlagSet(int flag) const;
    void healParty();
    void showGreeting();
    const HubVoiceLine& pickLine(const std::vector<HubVoiceLine>& lines) const;
    void openSkillList(int memberIndex, int cursor);
    void onSkillChosen(int index);
    void openStatus();

    GuiContext m_gui;
    TownPicture m_background;
    Kari* m_kari;
    int m_mode = MainMenu;
    SceneBase* m_scene;
    std::unique_ptr<LevelMenu> m_menu;
    MersenneTwister* m_random;
    MusicLib* m_music;
    TownPicture m_portrait;
    std::string m_portraitName;
    int m_skillMember = 0;
    bool m_completionScriptStarted = false;
    bool m_bgmPending = false;
    std::vector<HubVoiceLine> m_shopLines;
    std::map<int, std::vector<HubVoiceLine>> m_questLines;
    std::vector<SortieEntry> m_sortieList;
    std::vector<const Quest*> m_questList;
    std::vector<SkillRow> m_skillList;
    std::string m_nextScene;
    std::array<int, 4> m_target{};
};
