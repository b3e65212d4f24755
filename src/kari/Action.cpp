/*
 * Turns the rows of "action.csv" into Action records that the list owns, and answers lookups and
 * window tests on them. Each row passes through small cell parsers: plain integers,
 * comma-separated motion steps and '#'-separated triggers. A malformed or empty cell falls back to
 * a default instead of rejecting its row. Lookups then work on the finished list.
 */
#include "kari/Action.h"

#include <cstdint>
#include <cstdlib>

#include "core/FileManager.h"

namespace {

// The columns of "action.csv".
enum Column : std::size_t {
    ColCharacter = 0,
    ColNumber = 1,
    ColText = 2,
    ColAnimation = 3,
    ColLoop = 4,
    ColStartMotion = 5,
    ColRunningMotion = 6,
    ColAttackBox = 7,
    ColKind = 8,
    ColWindowStart = 9,
    ColWindowOffset = 10,
    ColWindowLength = 11,
    ColKnockBack = 12,
    ColCancel = 13,
    ColReHitDelay = 14,
    ColAfterImages = 15,
    ColChain = 16,
    ColFollowUp = 17,
    // Cell 18 is not read, hence the jump from 17.
    ColSound = 19,
    ColHitSound = 20,
    ColEffect = 21,
    ColHitEffect = 22,
    ColShot = 23,
    ColSpeed = 24,
    // The highest index read; kMinimumCells must stay above it.
    ColVoice = 25,
};

// A decimal integer at the start of the cell; 0 when there is none.
int toInt(const std::string& cell) { return int(std::strtol(cell.c_str(), nullptr, 10)); }

// Keeps empty parts, so "3##5" gives "3", "" and "5". An empty cell gives one empty part, which is
// why callers may read element 0 unchecked.
std::vector<std::string> split(const std::string& cell, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = cell.find(separator, start);
        parts.push_back(cell.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// "F10,U-5" becomes {F, 10} and {U, -5}. Pieces shorter than two characters are dropped, and
// blanks are not trimmed: a leading blank would become the command.
MotionList toMotion(const std::string& cell) {
    MotionList steps;
    for (const std::string& piece : split(cell, ','))
        if (piece.size() >= 2) steps.push_back({piece[0], toInt(piece.substr(1))});
    return steps;
}

// "12#A#30#-40" gives number 12, timing 'A', x 30, y -40. A plain "12" keeps timing 'S' and offset
// 0,0. The offset needs both coordinates, so with three parts the x is ignored.
ActionTrigger toTrigger(const std::string& cell) {
    ActionTrigger t;
    if (cell.empty()) return t;
    const auto p = split(cell, '#');
    t.number = toInt(p[0]);
    if (p.size() >= 2 && !p[1].empty()) t.timing = p[1][0];
    if (p.size() >= 4) {
        t.x = toInt(p[2]);
        t.y = toInt(p[3]);
    }
    return t;
}

// Like a trigger without the timing letter: "7#10#20" is effect 7 at x 10, y 20.
HitEffect toHitEffect(const std::string& cell) {
    HitEffect e;
    if (cell.empty()) return e;
    const auto p = split(cell, '#');
    e.number = toInt(p[0]);
    if (p.size() >= 3) {
        e.x = toInt(p[1]);
        e.y = toInt(p[2]);
    }
    return e;
}

// Empty, zero, negative and NaN cells all fail the comparison and yield normal speed 1.0.
float toSpeed(const std::string& cell) {
    const float value = std::strtof(cell.c_str(), nullptr);
    return value > 0 ? value : 1.0f;
}

}  // namespace

void Action::createActionList(ActionList& list) {
    std::vector<std::vector<std::string>> rows;
    if (g_fileManager.readCsv("data", "action.csv", rows)) addRows(list, rows);
}

void Action::addRows(ActionList& list, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) {
        if (row.size() < kMinimumCells) continue;
        auto a = std::make_unique<Action>();
        a->character = row[ColCharacter];
        a->number = toInt(row[ColNumber]);
        a->text = row[ColText];
        a->animation = row[ColAnimation];
        a->loop = toInt(row[ColLoop]) != 0;
        a->startMotion = toMotion(row[ColStartMotion]);
        a->runningMotion = toMotion(row[ColRunningMotion]);
        a->attackBoxKind = toInt(row[ColAttackBox]);
        a->kind = toInt(row[ColKind]);
        a->windowStart = toInt(row[ColWindowStart]);
        a->windowOffset = toInt(row[ColWindowOffset]);
        a->windowLength = toInt(row[ColWindowLength]);
        a->knockBack = toMotion(row[ColKnockBack]);
        a->cancel = toInt(row[ColCancel]) != 0;
        a->reHitDelay = toInt(row[ColReHitDelay]);
        a->afterImages = toInt(row[ColAfterImages]);
        a->chainAction = toInt(row[ColChain]);
        a->followUp = toInt(row[ColFollowUp]);
        a->sound = row[ColSound];
        a->hitSound = row[ColHitSound];
        a->effectTrigger = toTrigger(row[ColEffect]);
        a->hitEffect = toHitEffect(row[ColHitEffect]);
        a->shotTrigger = toTrigger(row[ColShot]);
        a->animationSpeed = toSpeed(row[ColSpeed]);
        a->voice = row[ColVoice];
        std::pair<int, std::string> key{a->number, a->character};
        // emplace leaves an existing key alone, so the record of a later duplicate row is
        // destroyed here.
        list.emplace(std::move(key), std::move(a));
    }
}

// The key puts the number first, the reverse of the parameters. The list keeps ownership of the
// result; null means no such move.
const Action* Action::find(const ActionList& list, const std::string& character, int number) {
    const auto it = list.find({number, character});
    return it == list.end() ? nullptr : it->second.get();
}

bool Action::isInFrameRange(int frame) const {
    // Wide sums: the table's numbers are not bounded.
    const int64_t from = int64_t(windowStart) + windowOffset;
    // Half-open range: start 10, offset 2 and length 5 accept frames 12 to 16.
    return windowLength != 0 && frame >= from && frame < from + windowLength;
}
