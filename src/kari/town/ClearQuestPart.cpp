/*
 * Pays a quest's reward and shows what was paid until a button is released. setQuest must hand
 * over the quest and the amounts before init, because init pays at once through payReward, logs
 * the change and keeps the returned lines for draw. The payment belongs to init and the completion
 * flag to update, so a further init pays again, while the flag waits for the button.
 */
#include "kari/town/ClearQuestPart.h"

#include "core/FlagValue.h"
#include "core/Logger.h"
#include "core/StringUtil.h"
#include "graphics/FreeTypeTexture.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/Quest.h"

namespace {
constexpr int kFontSize = 27;
constexpr int kTextureSize = 256;
constexpr std::uint32_t kOutline = 0xFF000000, kWhite = 0xFFFFFFFF, kMessageColor = 0xFF888888;

// Experience a member needs at its level to rise one.
long long levelThreshold(int level) { return static_cast<long long>(level) * level * level * 10; }
}  // namespace

ClearQuestPart::ClearQuestPart(DirectGraphic& graphics, ImageLayer& images, InputDevice* input, Kari* kari)
    : m_graphics(graphics), m_input(input), m_kari(kari), m_picture(graphics, images) {}

ClearQuestPart::~ClearQuestPart() { dispose(); }

void ClearQuestPart::setQuest(const Quest* quest, int gold, int experience) {
    m_quest = quest;
    m_rewardGold = gold;
    m_rewardExperience = experience;
}

// An amount of zero adds no line and changes nothing, so a quest without a reward returns an empty
// string.
std::string ClearQuestPart::payReward(Kari& kari, int gold, int experience) {
    std::string message;
    std::string digits;
    if (gold != 0) {
        intToText(gold, digits, true);
        message = "\n取得Ｇｏｌｄ：" + digits;
        kari.addGold(gold);
    }
    if (experience != 0) {
        intToText(experience, digits, true);
        message += "\n取得経験値：" + digits;
        for (Mikata* member : kari.getParty()) {
            if (member->level >= Mikata::kMaxLevel) continue;
            // Summed as long long so that two large ints cannot overflow.
            const long long total = static_cast<long long>(member->experience) + experience;
            const long long need = levelThreshold(member->level);
            // One level at most: what is left over stays as experience.
            if (total >= need) {
                // A level 5 member with 1200 who gets 1500 has 2700 against a need of 1250, so it
                // rises to level 6 and keeps 1450. The need was read from the old level, before
                // setLevel.
                member->experience = static_cast<int>(total - need);
                member->setLevel(member->level + 1, kari.getBaseData());
            } else {
                member->experience = static_cast<int>(total);
            }
        }
    }
    return message;
}

void ClearQuestPart::init() {
    m_text = FreeTypeTexture::getInstance(m_graphics, kFontSize, "src\\kari\\ClearQuestPart", 28, kTextureSize, 1,
                                          kOutline, kWhite);
    if (m_kari) {
        // The snapshot has to be taken before payReward, which changes gold, levels and experience
        // in place.
        RewardSnapshot before{m_kari->getGold(), {}};
        for (const Mikata* member : m_kari->getParty())
            before.members[member->id] = {member->level, member->experience};
        m_message = payReward(*m_kari, m_rewardGold, m_rewardExperience);
        logReward(before);
    } else {
        m_message.clear();
    }
    m_picture.load("clearquest.png", kPictureX, kPictureY);
}

void ClearQuestPart::logReward(const RewardSnapshot& before) const {
    Logger::print(&g_mainLog, "ClearQuestPart: quest %d paid %d gold and %d experience; gold %d -> %d",
                  m_quest ? m_quest->id : 0, m_rewardGold, m_rewardExperience, before.gold, m_kari->getGold());
    for (const Mikata* member : m_kari->getParty()) {
        const auto was = before.members.find(member->id);
        // A member without a snapshot entry has no earlier values to compare with.
        if (was == before.members.end()) continue;
        Logger::print(&g_mainLog, "ClearQuestPart: member %d level %d -> %d, experience %d -> %d", member->id,
                      was->second.first, member->level, was->second.second, member->experience);
    }
}

int ClearQuestPart::update() {
    if (m_input == nullptr) return 0;
    const bool released = m_input->checkA() == BUTTON_RELEASED || m_input->checkB() == BUTTON_RELEASED ||
                          m_input->checkC() == BUTTON_RELEASED || m_input->checkD() == BUTTON_RELEASED ||
                          m_input->mouseLeft == BUTTON_RELEASED || m_input->mouseRight == BUTTON_RELEASED;
    if (!released) return 0;
    // A completionFlag of 0 means the quest has no flag to set; the overlay closes all the same.
    if (m_quest && m_kari && m_quest->completionFlag != 0)
        m_kari->getFlags().getFlags().set(m_quest->completionFlag, true);
    return 1;
}

bool ClearQuestPart::draw() {
    m_picture.draw();
    if (m_text) {
        m_text->addString(kMessageX, kMessageY, m_message.c_str(), 0, kMessageColor);
        m_text->draw();
    }
    return false;
}

void ClearQuestPart::dispose() {
    m_picture.remove();
    FreeTypeTexture::releaseInstance(m_text);
    // draw tests this pointer, so clearing it keeps a released font from being used.
    m_text = nullptr;
}
