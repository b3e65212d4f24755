/*
 * Runs the hub between sorties: a main menu leads to the sortie list, quest board, shop, skill
 * learning and status menu, with a greeting portrait and voice. setMode fills and opens a menu,
 * and onSelect looks the chosen row up by index in the list built for that menu, so rows and lists
 * must keep the same order. Leaving takes two steps: chooseSortie records the target and adjusts
 * the party, then update changes the scene. Members sent home for a quest wait in Kari's rejoin
 * list until init or a failed change brings them back.
 */
#include "kari/town/Gakuen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "core/Logger.h"
#include "core/MersenneTwister.h"
#include "core/Message.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "gui/LevelMenu.h"
#include "kari/Kari.h"
#include "kari/dungeon/Dungeon2D.h"
#include "sound/MusicLib.h"

namespace {
constexpr int kMenuX = 50, kMenuY = 50;
constexpr int kMenuFontSize = 18;
constexpr int kListFontSize = 24, kListX = 300;
constexpr int kSortieRows = 20, kQuestRows = 10;
constexpr int kSkillMenuX = 280;
constexpr int kSkillListFontSize = 23, kSkillListX = 580, kSkillListRows = 25;
constexpr int kOwnSkills = 10;     // each member's own skills: ids (id - 1) * 10 and the nine after
constexpr int kCommonSkills = 60;  // ids from here on may be learned by anyone
constexpr int kUnlearnable = 99;   // a common skill of this cost is never offered
constexpr int kSkillNameWidth = 18;
constexpr int kVoiceColumns = 6;
constexpr std::uint32_t kTint = 0xFFA0A0A0;
constexpr const char* kHubMusic = "akogisawayaka.ogg";
// The row order is tied to the modes array in onSelect: rows 0 to 3 index it, and the last row
// falls through to the status menu.
const std::array<std::string, 5> kMainMenu = {"出撃", "クエスト", "ショップ", "スキル習得", "ステータス画面"};

// printf into a string of whatever length the result needs.
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// The hub and the shop speak with "rinsya"'s voice for the old name "linsya".
std::string speaker(const std::string& chara) { return chara == "linsya" ? std::string("rinsya") : chara; }

// The labels all fill eight full-width characters, the shorter ones with full-width blanks, so
// that the column after them lines up on the board.
const char* questKindLabel(char kind) {
    switch (kind) {
        case Quest::kMain:
            return "メインクエスト　";
        case Quest::kItem:
            return "アイテム取得　　";
        case Quest::kMonster:
            return "モンスター討伐　";
        default:
            return "ダンジョンクリア";
    }
}
}  // namespace

Gakuen::Gakuen(const GuiContext& gui, SceneBase* scene, Kari* kari, MersenneTwister* random, MusicLib* music)
    : m_gui(gui),
      m_background(gui.graphic, gui.images),
      m_kari(kari),
      m_scene(scene),
      m_random(random),
      m_music(music),
      m_portrait(gui.graphic, gui.images) {}

Gakuen::~Gakuen() { dispose(); }

int Gakuen::episode() const { return m_kari->getFlags().getInt(Kari::kEpisodeValue); }

// Flag number 0 stands for no flag and reads as not set, so callers can pass a quest's flag field
// without checking it.
bool Gakuen::isFlagSet(int flag) const { return flag != 0 && m_kari->getFlags().getFlags().get(flag); }

int Gakuen::shopLevelFor(int episode) { return episode >= 5 ? 3 : episode >= 3 ? 2 : 1; }

void Gakuen::init() {
    dispose();
    m_kari->getFlags().getFlags().set(kHubFlag, true);
    m_bgmPending = true;
    m_background.load("haikei20.png", 0, 0);
    m_menu = std::make_unique<LevelMenu>(kMenuX, kMenuY, this, m_gui, kMenuFontSize);
    // This must run before the accepted quest is reset to 0, since it uses that number to find the
    // quest to complete.
    checkQuestClear();
    m_kari->setAcceptedQuest(0);
    // Members come back before the voice list is built and the party is healed, because both work
    // on the current party.
    for (int id : m_kari->getRejoinList()) m_kari->joinParty(id, -1);
    m_kari->getRejoinList().clear();
    CsvRows rows;
    if (!g_fileManager.readCsv("data", "gakuen_voice.csv", rows)) Logger::print(&g_mainLog, "gakuen_voice.csv missing");
    loadVoiceList(rows);
    healParty();
    if (auto* dungeon = dynamic_cast<Dungeon2D*>(m_scene->getScenePart("dungeon")))
        dungeon->state().defeatedMap.clear();
    // The menu and the voice lines must exist by now, as the main menu mode opens a menu and
    // greets at once.
    setMode(MainMenu);
    m_scene->setSaveEnabled(true);
}

void Gakuen::dispose() {
    m_portrait.remove();
    m_portraitName.clear();
    m_background.remove();
    m_menu.reset();
}

void Gakuen::healParty() {
    for (Mikata* member : m_kari->getParty()) {
        member->hp = member->fullHp();
        member->mp = member->fullMp();
    }
}

// Sorts the voice table by what the party and the story allow. Column 0 gives the kind, 1 the
// quest number, 2 the speaker, 3 the voice and 4 the first episode, where 0 means no limit. In
// episode 3 a row with first episode 5 is left out, while one with 3 or 0 stays. Names are
// compared as the table writes them; speaker is applied later, when a line is used.
void Gakuen::loadVoiceList(const CsvRows& rows) {
    m_shopLines.clear();
    m_questLines.clear();
    std::vector<std::string> party;
    for (const Mikata* member : m_kari->getParty()) party.push_back(member->charaName);
    const int now = episode();
    for (const CsvRow& row : rows) {
        if (row.size() < kVoiceColumns || row[0].empty()) continue;
        const std::string& chara = row[2];
        const int firstEpisode = mastertable::number(row, 4);
        if (std::find(party.begin(), party.end(), chara) == party.end()) continue;
        if (firstEpisode != 0 && firstEpisode > now) continue;
        const HubVoiceLine line{chara, row[3]};
        if (row[0][0] == 'S') m_shopLines.push_back(line);
        if (row[0][0] == 'Q') m_questLines[mastertable::number(row, 1)].push_back(line);
    }
}

void Gakuen::checkQuestClear() {
    const Quest* quest = m_kari->getQuest(m_kari->getAcceptedQuest());
    if (quest == nullptr) return;
    int count = 0;
    // A monster quest counts kills in the current dungeon, an item quest the number of its target
    // item. With a target of 5, a count of 3 leaves the quest open and 5 or more completes it.
    if (quest->kind == Quest::kMonster) count = m_kari->getKillCount(m_kari->getCurrentDungeon(), quest->targetId);
    else if (quest->kind == Quest::kItem) count = m_kari->getItemCount(quest->targetId);
    else return;  // main and dungeon quests are completed by their scripts
    if (count < quest->targetCount) return;
    if (quest->completionFlag != 0) m_kari->getFlags().getFlags().set(quest->completionFlag, true);
    if (!quest->completionScript.empty()) {
        m_scene->startScript(quest->completionScript.c_str(), 0);
        // showGreeting reads this to hold back one greeting voice, which would otherwise play over
        // the script.
        m_completionScriptStarted = true;
    }
}

int Gakuen::update() {
    // init and acceptQuest only raise this flag; the music starts here, and draw paints nothing of
    // the hub until it has.
    if (m_bgmPending) {
        if (m_music) m_music->play("bgm", kHubMusic, 0, false);
        m_bgmPending = false;
    }
    if (m_menu) m_menu->update();
    // chooseSortie only notes the name, and the change is made here, once the menu's own update
    // has returned.
    if (!m_nextScene.empty()) {
        ScenePart* next = m_scene->changeScenePart(m_nextScene);
        if (auto* dungeon = dynamic_cast<Dungeon2D*>(next)) {
            dungeon->goDungeon(m_target[0], m_target[1], m_target[2], m_target[3]);
            dungeon->requestAutoSave();
            dungeon->state().defeatedMap.clear();
        }
        if (next == nullptr) {
            // Nothing to go to: the members a quest sent home come back, and the hub carries on.
            Logger::print(&g_mainLog, "Gakuen: no scene part %s for the sortie to dungeon %d", m_nextScene.c_str(),
                          m_target[0]);
            for (int id : m_kari->getRejoinList()) m_kari->joinParty(id, -1);
            m_kari->getRejoinList().clear();
            m_kari->setAcceptedQuest(0);
            if (m_menu) {
                m_menu->closeMenu("go");
                setMode(MainMenu);
            }
        }
        m_nextScene.clear();
    }
    return 0;
}

bool Gakuen::draw() {
    if (m_bgmPending) return true;
    m_background.draw(kTint);
    // The top is worked out from the height so that a portrait of any height stands on the bottom
    // edge, which is why showGreeting can load it at y 0.
    m_portrait.drawAt(kPortraitX, kScreenBottom - m_portrait.getHeight());
    // An overlay (the status menu, the quest-clear screen) has menus of its own
    // over a thin veil: the hub's menu text would read through it.
    if (m_menu && !m_scene->isSubPartOpen()) m_menu->draw();
    return true;
}

bool Gakuen::setMode(int mode) {
    m_mode = mode;
    switch (mode) {
        case MainMenu: {
            PageSelectDialog* menu = m_menu->openSimpleMenu(kMainMenu);
            menu->focus = true;
            menu->cursorBoxOption = true;
            showGreeting();
            return true;
        }
        case Sortie: {
            m_sortieList = makeSortieList();
            if (m_sortieList.empty()) {
                if (m_menu) m_menu->showInfo("出撃先がありません");
                return false;
            }
            std::vector<PageSelectItem> rows;
            for (const SortieEntry& entry : m_sortieList) {
                const char* name = entry.dungeon->name.c_str();
                // The quest is read only for uncleared entries. This relies on makeSortieList
                // giving those a quest and leaving it null for the cleared ones.
                rows.push_back({entry.cleared ? format("%-30s　%8s", name, "クリア済")
                                              : format("%-30s　%8s　%s", name, "未クリア", entry.quest->name.c_str()),
                                ""});
            }
            m_menu->openMenu("go", rows, kListFontSize, kListX, kSortieRows);
            return true;
        }
        case Shop: {
            m_kari->setShopLevel(shopLevelFor(episode()));
            m_scene->pushScenePart("shop", 1);
            if (!m_shopLines.empty()) {
                const HubVoiceLine& line = pickLine(m_shopLines);
                if (!line.voice.empty() && m_music) {
                    m_music->stop("v");
                    playVoice(speaker(line.chara), line.voice, 0);
                }
            }
            return true;
        }
        case SkillLearning: {
            std::vector<std::string> rows = {"メインメニューに戻る"};
            for (Mikata* member : m_kari->getParty()) {
                // Recomputed before printing, since the row shows the used points against the
                // level, which is the limit: 7/10 leaves 3 to spend.
                m_kari->updateUsedSkillPoint(member);
                rows.push_back(format("%s %d/%d", member->name.c_str(), member->usedSkillPoint, member->level));
            }
            m_menu->openMenuFromStrings("skillget", rows, kSkillMenuX);
            return true;
        }
        case QuestBoard: {
            std::vector<PageSelectItem> rows;
            // This refills m_questList in the order of the returned texts, so the loop can pair
            // them by i and onSelect can find the quest by its row.
            std::vector<std::string> texts = makeQuestBoardRows(m_questList);
            for (std::size_t i = 0; i < m_questList.size(); ++i) {
                const Quest& quest = *m_questList[i];
                std::string second = quest.description;
                if (quest.rewardGold != 0) second += format("\n報酬Ｇｏｌｄ:%d", quest.rewardGold);
                if (quest.rewardExperience != 0) second += format("\n報酬経験値:%d", quest.rewardExperience);
                rows.push_back({texts[i], second});
            }
            m_menu->openMenu("quest", rows, kListFontSize, kListX, kQuestRows);
            return true;
        }
        default:
            g_message.fatal("Gakuen setMode error mode%d", mode);
            return false;
    }
}

// Accepted quests come first and claim their dungeon: if two of them share one, only the first is
// listed, and an open dungeon already claimed is not repeated as cleared. Dungeons are compared by
// pointer, and a quest whose dungeon is not found is left out.
std::vector<SortieEntry> Gakuen::makeSortieList() const {
    std::vector<SortieEntry> list;
    auto listed = [&list](const DungeonData* dungeon) {
        return std::any_of(list.begin(), list.end(), [dungeon](const SortieEntry& e) { return e.dungeon == dungeon; });
    };
    std::vector<const Quest*> accepted;
    m_kari->getAcceptedQuestList(accepted);
    for (const Quest* quest : accepted) {
        const DungeonData* dungeon = m_kari->getDungeon(quest->dungeon);
        if (dungeon != nullptr && !listed(dungeon)) list.push_back({dungeon, quest, false});
    }
    std::vector<const DungeonData*> open;
    m_kari->getOpenDungeonList(open);
    for (const DungeonData* dungeon : open)
        if (!listed(dungeon)) list.push_back({dungeon, nullptr, true});
    return list;
}

std::vector<std::string> Gakuen::makeQuestBoardRows(std::vector<const Quest*>& quests) const {
    quests.clear();
    m_kari->getOfferedQuestList(quests);
    std::vector<std::string> rows;
    for (const Quest* quest : quests) {
        const bool accepted = isFlagSet(quest->acceptanceFlag);
        rows.push_back(
            format("%-30s　%16s %6s", quest->name.c_str(), questKindLabel(quest->kind), accepted ? "受諾" : "未受諾"));
    }
    return rows;
}

void Gakuen::showGreeting() {
    m_portrait.remove();
    m_portraitName.clear();
    std::vector<const Quest*> accepted;
    m_kari->getAcceptedQuestList(accepted);
    // The first accepted quest picks the lines; with none accepted, the lines filed under 0 are
    // used.
    const int key = accepted.empty() ? 0 : accepted.front()->id;
    const auto lines = m_questLines.find(key);
    if (lines == m_questLines.end() || lines->second.empty()) return;
    const HubVoiceLine& line = pickLine(lines->second);
    const std::string chara = speaker(line.chara);
    m_portraitName = format("t_%s_def.png", chara.c_str());
    m_portrait.load(m_portraitName, kPortraitX, 0);
    if (line.voice.empty()) return;
    if (m_music) m_music->stop("v");
    if (m_completionScriptStarted) {
        m_completionScriptStarted = false;
    } else if (!m_scene->isNovelRunning() && m_music) {
        playVoice(chara, line.voice, 0);
    }
}

// The list must not be empty: both callers test that, as the clamp would otherwise get an upper
// bound of -1. Without a random source the first line is taken. The returned reference points into
// the caller's list and lasts until loadVoiceList rebuilds it.
const HubVoiceLine& Gakuen::pickLine(const std::vector<HubVoiceLine>& lines) const {
    const int index = m_random ? m_random->getRand(int(lines.size()) - 1, 0) : 0;
    return lines[std::size_t(std::clamp(index, 0, int(lines.size()) - 1))];
}

bool Gakuen::onSelect(PageSelectDialog*, const std::string& menu, const std::string&, int index) {
    if (menu == "menu") {
        if (m_mode != MainMenu)
            for (const char* name : {"go", "quest", "skillget", "skillget2"}) m_menu->closeMenu(name);
        const int modes[] = {Sortie, QuestBoard, Shop, SkillLearning};
        // A negative index goes to the status menu as well, just like row 4.
        if (index >= 0 && index <= 3) {
            const bool opened = setMode(modes[index]);
            // The shop is a pushed scene part without a list in this menu, so the main menu keeps
            // the focus for the return. It also keeps it when nothing opened, as no new list is
            // there to take it.
            if (opened && index != 2) m_menu->findMenu("menu")->focus = false;
        } else {
            openStatus();
        }
        return true;
    }
    if (menu == "go") {
        if (index < 0 || index >= int(m_sortieList.size())) {
            setMode(MainMenu);
            return false;
        }
        chooseSortie(m_sortieList[std::size_t(index)]);
        return true;
    }
    if (menu == "quest") {
        if (index < 0 || index >= int(m_questList.size())) {
            setMode(MainMenu);
            return false;
        }
        acceptQuest(*m_questList[std::size_t(index)]);
        setMode(QuestBoard);
        return true;
    }
    if (menu == "skillget") {
        // Row 0 is the way back to the main menu, so members start at 1: with a party of four,
        // rows 1 to 4 become members 0 to 3.
        if (index <= 0 || index > int(m_kari->getParty().size())) {
            setMode(MainMenu);
            m_menu->closeMenu("skillget2");
            return false;
        }
        m_skillMember = index - 1;
        m_menu->findMenu("skillget")->focus = false;
        openSkillList(m_skillMember, 0);
        return true;
    }
    if (menu == "skillget2") {
        if (index < 0) {
            setMode(SkillLearning);
            return false;
        }
        onSkillChosen(index);
        return true;
    }
    return true;
}

void Gakuen::openStatus() {
    // The menu draws over a still copy of the hub.
    m_gui.graphic.storeScreen();
    if (m_scene->changeSubPart("statuspart") == nullptr) Logger::print(&g_mainLog, "Gakuen: no status menu registered");
}

void Gakuen::chooseSortie(const SortieEntry& entry) {
    m_nextScene = "dungeon";
    m_target = {entry.dungeon->number, entry.dungeon->startRoom, entry.dungeon->startX, entry.dungeon->startY};
    // An entry without a quest has no member limits. Resetting the number keeps checkQuestClear
    // from crediting an earlier quest on the return.
    if (entry.quest == nullptr) {
        m_kari->setAcceptedQuest(0);
        return;
    }
    std::vector<int>& rejoin = m_kari->getRejoinList();
    rejoin.clear();
    const std::vector<int>& allowed = entry.quest->members;
    if (!allowed.empty()) {
        // The ids are collected first so that leaveParty does not change the party while it is
        // being walked. With members 1, 2 and 3 and only 1 and 3 allowed, 2 leaves and is noted
        // for the return.
        std::vector<int> leaving;
        for (const Mikata* member : m_kari->getParty())
            if (std::find(allowed.begin(), allowed.end(), member->id) == allowed.end()) leaving.push_back(member->id);
        if (leaving.size() == m_kari->getParty().size()) {
            // Nobody of the party may go: the sortie is refused rather than leaving the party empty.
            m_nextScene.clear();
            if (m_menu) m_menu->showInfo("このクエストに参加できる仲間がいません");
            return;
        }
        for (int id : leaving) m_kari->leaveParty(id);
        rejoin = leaving;
    }
    m_kari->setAcceptedQuest(entry.quest->id);
}

void Gakuen::acceptQuest(const Quest& quest) {
    // A quest without an acceptance flag counts as accepted while offered, but
    // its acceptance script still runs once (its own flag keeps that).
    if (isFlagSet(quest.acceptanceFlag)) return;
    if (quest.acceptanceFlag != 0) m_kari->getFlags().getFlags().set(quest.acceptanceFlag, true);
    Logger::print(&g_mainLog, "Gakuen: quest %d accepted", quest.id);
    if (quest.acceptanceScript.empty() || isFlagSet(quest.acceptanceScriptFlag)) return;
    if (quest.acceptanceScriptFlag != 0) m_kari->getFlags().getFlags().set(quest.acceptanceScriptFlag, true);
    m_bgmPending = true;
    if (quest.dungeon != 0) {
        m_kari->clearKillCount(quest.dungeon);
        m_kari->clearDungeonCount(quest.dungeon);
    }
    m_scene->startScript(quest.acceptanceScript.c_str(), 0);
}

// Lists what a member can be offered. Flags open categories 2 and 1, and member 2 gets the common
// skills only once their flag is set. With these open, member 3 sees ids 20 to 29 plus those from
// 60 up that cost less than 99. A row points at the skill itself, so it is valid only while Kari's
// table stands.
std::vector<SkillRow> Gakuen::makeSkillList(const Mikata& member) const {
    const bool secret = isFlagSet(kSecretSkillFlag);
    const bool special = isFlagSet(kSpecialSkillFlag);
    const bool common = member.id != 2 || isFlagSet(kCommonSkillFlag);
    const int base = (member.id - 1) * kOwnSkills;
    std::vector<SkillRow> rows;
    for (const auto& [id, skill] : m_kari->getSkills()) {
        if (skill.category == 2 && !secret) continue;
        if (skill.category == 1 && !special) continue;
        if (id >= kCommonSkills && !common) continue;
        const bool own = base <= id && id < base + kOwnSkills;
        if (!own && !(id >= kCommonSkills && skill.learningCost < kUnlearnable)) continue;
        SkillRow row;
        row.skill = &skill;
        row.learned =
            std::find(member.learnedSkills.begin(), member.learnedSkills.end(), id) != member.learnedSkills.end();
        // Learned skills stay selectable so that they can be given up. At level 10 with 7 points
        // used, a new skill costing 3 is enabled and one costing 4 is not.
        row.enabled = row.learned || skill.learningCost + member.usedSkillPoint <= member.level;
        std::string name = skill.name;
        padText(name, kSkillNameWidth, false);
        row.text = format(row.learned ? "%s(%d) MP%2d習得済" : "%s(%d) MP%2d未習得", name.c_str(), skill.learningCost,
                          skill.mpCost);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Giving up a skill also empties the slots that held it, otherwise the member would keep a skill
// in place that is no longer learned. The cost is checked again here, so choosing a skill that is
// too dear changes nothing. Used points are recomputed after either branch, as makeSkillList
// compares against them.
void Gakuen::toggleSkill(Mikata& member, const Skill& skill) {
    auto& learned = member.learnedSkills;
    const auto found = std::find(learned.begin(), learned.end(), skill.id);
    if (found != learned.end()) {
        learned.erase(found);
        for (int& slot : member.skillSlots)
            if (slot == skill.id) slot = 0;
    } else if (skill.learningCost + member.usedSkillPoint <= member.level) {
        learned.push_back(skill.id);
    }
    m_kari->updateUsedSkillPoint(&member);
}

void Gakuen::openSkillList(int memberIndex, int cursor) {
    const auto& party = m_kari->getParty();
    if (memberIndex < 0 || memberIndex >= int(party.size())) return;
    m_skillList = makeSkillList(*party[std::size_t(memberIndex)]);
    std::vector<PageSelectItem> rows;
    std::vector<bool> enabled;
    for (const SkillRow& row : m_skillList) {
        rows.push_back({row.text, row.skill->description});
        enabled.push_back(row.enabled);
    }
    PageSelectDialog* list = m_menu->openMenu("skillget2", rows, kSkillListFontSize, kSkillListX, kSkillListRows);
    list->pageButtonsOption = false;
    list->enabled = enabled;
    list->focus = true;
    if (cursor > 0 && cursor < int(rows.size())) list->setSelected(cursor);
}

void Gakuen::onSkillChosen(int index) {
    const auto& party = m_kari->getParty();
    if (m_skillMember >= int(party.size()) || index >= int(m_skillList.size())) return;
    Mikata& member = *party[std::size_t(m_skillMember)];
    toggleSkill(member, *m_skillList[std::size_t(index)].skill);
    // Reopening the member list refreshes the point figures that toggleSkill changed. Its focus is
    // then taken away so that the skill list, opened last, gets the input.
    setMode(SkillLearning);
    if (PageSelectDialog* members = m_menu->findMenu("skillget")) {
        members->setSelected(m_skillMember + 1);
        members->focus = false;
    }
    openSkillList(m_skillMember, index);
}
