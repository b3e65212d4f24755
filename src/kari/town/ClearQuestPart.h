#pragma once
// The overlay that announces a completed quest and pays its reward: gold and
// experience are paid when it opens, and any released button closes it and
// marks the quest completed.
#include <map>
#include <string>
#include <utility>

#include "core/ScenePart.h"
#include "kari/town/TownPicture.h"

class DirectGraphic;
class FreeTypeTexture;
class ImageLayer;
class InputDevice;
class Kari;
class Quest;

class ClearQuestPart : public ScenePart {
public:
    static constexpr int kPictureX = 298, kPictureY = 200;
    static constexpr int kMessageX = 500, kMessageY = 350;

    ClearQuestPart(DirectGraphic& graphics, ImageLayer& images, InputDevice* input, Kari* kari);
    ~ClearQuestPart() override;

    void init() override;
    int update() override;  // 1 closes the overlay
    bool draw() override;
    void dispose() override;

    // What the "clearQuest" word hands over before it opens the overlay.
    void setQuest(const Quest* quest, int gold, int experience);
    // Pays gold (capped) and experience to every member below the top level,
    // at most one level each; returns the reward lines.
    static std::string payReward(Kari& kari, int gold, int experience);
    const std::string& getMessage() const { return m_message; }

private:
    // The gold and every member's (level, experience) by id before the reward.
    struct RewardSnapshot {
        int gold = 0;
        std::map<int, std::pair<int, int>> members;
    };
    // The reward and what it changed, for the log.
    void logReward(const RewardSnapshot& before) const;

    DirectGraphic& m_graphics;
    InputDevice* m_input;
    FreeTypeTexture* m_text = nullptr;
    Kari* m_kari;
    int m_rewardGold = 0;
    int m_rewardExperience = 0;
    const Quest* m_quest = nullptr;
    TownPicture m_picture;
    std::string m_message;
};
