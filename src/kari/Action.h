#pragma once
// One move of a skeletal character: its animation, its frames (attack window,
// input window), motions, sounds, and the effects and shots it starts. The
// table of all of them is read from "action.csv" of the data category.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One step of a motion list: a letter that says where to move and by how much.
struct MotionStep {
    char command = 0;
    int value = 0;
};
using MotionList = std::vector<MotionStep>;

// An effect or a shot started by the acting character at a timing letter.
struct ActionTrigger {
    int y = 0;
    int x = 0;
    char timing = 'S';
    int number = 0;  // effect number or shot kind; 0: none
};

struct HitEffect {
    int y = 0;
    int x = 0;
    int number = 0;
};

class Action;
// Keyed by (action number, character section name).
using ActionList = std::map<std::pair<int, std::string>, std::unique_ptr<Action>>;

class Action {
public:
    static constexpr int kMinimumCells = 26;
    static constexpr int kUntilAnimationEnds = 999;  // window start

    virtual ~Action() = default;

    // Reads "action.csv" of the data category into the list; a file that
    // cannot be read leaves the list as it was.
    static void createActionList(ActionList& list);
    // The rows of the table in file order; rows with too few cells are skipped
    // and the first row of a key wins.
    static void addRows(ActionList& list, const std::vector<std::vector<std::string>>& rows);
    static const Action* find(const ActionList& list, const std::string& character, int number);

    // Inside the input window after the attack frames.
    bool isInFrameRange(int frame) const;

    int number = 0;
    std::string character;
    std::string text;
    std::string animation;
    bool loop = false;
    bool cancel = false;
    int attackBoxKind = 0;
    int kind = 0;  // 0: no hurt box while it runs; 2: super armour
    int reHitDelay = 0;
    MotionList startMotion;
    MotionList runningMotion;
    MotionList knockBack;
    int windowStart = 0;
    int windowOffset = 0;
    int windowLength = 0;
    int chainAction = 0;
    int afterImages = 0;
    std::string sound;
    std::string hitSound;
    HitEffect hitEffect;
    ActionTrigger effectTrigger;
    ActionTrigger shotTrigger;
    int followUp = 0;
    float animationSpeed = 1.0f;
    std::string voice;
};
