/*
 * Composes one text from the accepted quest and the current counts and shows it in a frame until
 * the page is left. composeText() picks the wording by the kind of quest, and open() stores the
 * result. draw() repeats the stored text, so a count that changes later shows only after another
 * open().
 */
#include "kari/status/QuestCl.h"

#include "core/Logger.h"
#include "graphics/FreeTypeTexture.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

using statustext::format;

namespace {

std::string killText(const Kari& kari, const Quest& quest) {
    std::string target = "モンスター";
    // Target 0 keeps the general word for monsters, and the same 0 is passed on to the kill count.
    // An id without an enemy leaves the name blank and is logged, but the progress is still shown.
    if (quest.targetId != 0) {
        const Enemy* enemy = kari.getEnemy(quest.targetId);
        if (enemy) {
            target = enemy->name;
        } else {
            target.clear();
            g_mainLog.writeLine(format("quest %d: no enemy %d to count", quest.id, quest.targetId));
        }
    }
    // Kills are asked for the current dungeon. With 3 of 5 the text ends in 3/5; from 5 on it says
    // the quest is achieved and drops the numbers.
    const int count = kari.getKillCount(kari.getCurrentDungeon(), quest.targetId);
    if (count < quest.targetCount) {
        return format("　　　現在のクエスト：%s\n\n%s\n討伐対象：%s%d/%d体", quest.name.c_str(),
                      quest.description.c_str(), target.c_str(), count, quest.targetCount);
    }
    return format("　現在のクエスト：%s\n\n%s\n討伐対象：%s\nクエスト達成！", quest.name.c_str(),
                  quest.description.c_str(), target.c_str());
}

std::string itemText(const Kari& kari, const Quest& quest) {
    std::string target;
    if (const Item* item = kari.getItem(quest.targetId)) {
        target = item->name;
    } else {
        g_mainLog.writeLine(format("quest %d: no item %d to count", quest.id, quest.targetId));
    }
    // With 2 of 3 items the text ends in 2/3. From 3 on it shows the required 3, even if the party
    // holds 7.
    const int count = kari.getItemCount(quest.targetId);
    if (count < quest.targetCount) {
        return format("　　　現在のクエスト：%s\n\n%s\n取得アイテム：%s%d/%d個", quest.name.c_str(),
                      quest.description.c_str(), target.c_str(), count, quest.targetCount);
    }
    return format("　　　現在のクエスト：%s\n\n%s\n取得アイテム：%s%d個\nクエスト達成！", quest.name.c_str(),
                  quest.description.c_str(), target.c_str(), quest.targetCount);
}

}  // namespace

QuestCl::QuestCl(const StatusContext& context) : m_context(context) {
    m_frames.layout(m_frames.getVertices(), 100, 10, 550, 350, 0xFFFFFFFF);
}

std::string QuestCl::composeText(const Kari& kari) {
    // Id 0 means that no quest is accepted. An id that finds no quest also gives null and ends in
    // the same text.
    const Quest* quest = kari.getAcceptedQuest() != 0 ? kari.getQuest(kari.getAcceptedQuest()) : nullptr;
    std::string text;
    if (quest == nullptr) {
        text = "　　　現在のクエスト：なし";
    } else if (quest->kind == Quest::kMonster) {
        text = killText(kari, *quest);
    } else if (quest->kind == Quest::kItem) {
        text = itemText(kari, *quest);
    } else {
        text = format("　　　現在のクエスト：%s\n\n%s", quest->name.c_str(), quest->description.c_str());
    }
    // The limit applies to the finished text. The progress stands at the end, so an overlong
    // description costs the progress first.
    return statustext::cutSjis(text, kMaxTextBytes);
}

int QuestCl::open() {
    m_text = composeText(m_context.kari);
    return 0;
}

int QuestCl::update() {
    InputDevice& in = m_context.gui.input;
    return in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED ? 1 : 0;
}

void QuestCl::draw() {
    m_frames.draw();
    m_context.sheet->draw();
    if (m_context.text) {
        m_context.text->addString(110, 10, m_text.c_str(), 0, 0xFFFFFFFF);
        m_context.text->draw();
    }
}
