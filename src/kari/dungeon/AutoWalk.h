#pragma once
// A scripted walk of the player or of an NPC: a list of one-letter commands
// each run for a number of frames ("r30,j,l10"), or a walk to a tile column,
// ending in an optional fade-out.
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;
class SpineChara;

class AutoWalk {
public:
    // What step returns besides 0 (busy) and 1 (idle or walking to a target).
    static constexpr int kFinished = 99999999;
    static constexpr int kFadedOut = -1;
    static constexpr int kFadeVersion = 27;

    struct Step {
        char cmd = 0;
        int count = 0;
    };

    void setCommand(const std::string& text);
    // One frame with the character; left and right receive its movement inputs.
    int step(SpineChara& chara, int& left, int& right);
    void walkTo(int x, int y, bool remove);
    bool isIdle() const { return cmd == 0 && targetX < 0 && fade == 0; }

    void saveData(BinaryWriter& writer) const;
    // False when the reader ran out.
    bool loadData(BinaryReader& reader, int version);

    std::vector<Step> steps;
    std::vector<std::string> names;
    char cmd = 0;
    int counter = 0;
    int count = 0;
    int fade = 0;
    int targetX = -1, targetY = -1;
    bool removeAtTarget = false;

private:
    void apply(SpineChara& chara, int& left, int& right);
    int startFade();
};
