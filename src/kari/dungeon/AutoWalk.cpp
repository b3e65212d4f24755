/*
 * Steers a character by a parsed list of commands, a target tile column, or both. step is called
 * once per frame: it serves a running fade first, then the target, then the current command. The
 * current command sits in cmd, count and counter, outside steps, which holds just those still to
 * come; saving therefore stores both.
 */
#include "kari/dungeon/AutoWalk.h"

#include <cstdlib>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "kari/SpineChara.h"

namespace {
constexpr int kHopFrames = 5;
constexpr int kDefaultFade = 10;
constexpr const char* kLieDown = "down";
// A walk from a save longer than this is damage, not a script.
constexpr int kMaxSteps = 100000;
}  // namespace

void AutoWalk::setCommand(const std::string& text) {
    steps.clear();
    names.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (piece[0] == ':') {
            // For a ':' piece count is the index of its text in names, which apply looks up.
            steps.push_back({':', static_cast<int>(names.size())});
            names.push_back(piece.substr(1));
        } else {
            // "r30" gives 30 and a lone "j" gives 1. Text that is no number gives 0, and step
            // still runs such a command for one frame.
            steps.push_back({piece[0], piece.size() == 1 ? 1 : std::atoi(piece.c_str() + 1)});
        }
    }
    if (steps.empty()) return;
    // The first command becomes current at once, so isIdle is false as soon as the call returns.
    cmd = steps.front().cmd;
    count = steps.front().count;
    counter = 0;
    steps.erase(steps.begin());
}

void AutoWalk::walkTo(int x, int y, bool remove) {
    steps.clear();
    names.clear();
    cmd = 0;
    counter = 0;
    fade = 0;
    targetX = x;
    targetY = y;
    removeAtTarget = remove;
    // Serves as the length of the fade that startFade begins if the character is to be removed.
    count = kDefaultFade;
}

int AutoWalk::startFade() {
    // The countdown begins with the next step call; a length of at least 1 ensures that it ends in
    // kFadedOut.
    fade = count > 0 ? count : 1;
    return 1;
}

void AutoWalk::apply(SpineChara& c, int& left, int& right) {
    const int speed = c.moveSpeed;
    switch (cmd) {
        case '4':
            // The digits move at twice the speed of l and r.
            left = 2 * speed;
            break;
        case '6':
            right = 2 * speed;
            break;
        case 'l':
            left = speed;
            break;
        case 'r':
            right = speed;
            break;
        case 'j':
            c.jump();
            break;
        case 'q':
            left = speed, c.jump();
            break;
        case 'e':
            right = speed, c.jump();
            break;
        case 'p':
            // Sets the rise directly: under a free ceiling stepChara lifts the character by 5 + 4
            // + 3 + 2 + 1 = 15.
            c.jumpTimer = kHopFrames;
            break;
        case 'a':
            c.setFacing(true);
            break;
        case 'd':
            c.setFacing(false);
            break;
        case 'b':
            c.stepBack(speed);
            break;
        case ':': {
            // An index outside names gives an empty text, which does nothing; loadData does not
            // check these indices.
            const std::string name =
                count >= 0 && count < static_cast<int>(names.size()) ? names[std::size_t(count)] : std::string();
            if (name == kLieDown) {
                c.locked = false;
                c.faint();
            } else if (!name.empty()) {
                if (c.state == SpineChara::Fainted) c.state = SpineChara::Free;
                c.locked = false;
                c.setAnimation(name, false, true);
            }
            break;
        }
        default:
            break;
    }
}

int AutoWalk::step(SpineChara& c, int& left, int& right) {
    if (fade > 0) {
        if (--fade == 0) return kFadedOut;
        const int length = count > 0 ? count : 1;
        // With a length of 10 the opacity runs from 229 down to 25 before the fade reports its
        // end.
        c.setColor(static_cast<unsigned>(fade * 255 / length) << 24 | 0xFFFFFFu);
        return 0;
    }
    int r = 1;
    if (targetX >= 0) {
        // The column is compared in pixels, and arrival means standing exactly on its left edge.
        // targetY has no part in it.
        if (targetX * SpineChara::kTile > c.x) {
            right = c.moveSpeed;
        } else if (targetX * SpineChara::kTile < c.x) {
            left = c.moveSpeed;
        } else {
            targetX = targetY = -1;
            if (removeAtTarget) return startFade();
            r = kFinished;
        }
    }
    // On arrival kFinished goes out in one call only, since the target is already cleared; later
    // calls return 1.
    if (cmd == 0) return r;
    if (cmd == 'z') return startFade();
    apply(c, left, right);
    // The command has been applied before counting, so "l10" moves for exactly ten frames.
    if (++counter < count) return 0;
    if (steps.empty()) {
        cmd = 0;
        counter = count = 0;
        return kFinished;
    }
    cmd = steps.front().cmd;
    count = steps.front().count;
    counter = 0;
    steps.erase(steps.begin());
    return 0;
}

void AutoWalk::saveData(BinaryWriter& writer) const {
    std::vector<char>& out = writer.getBytes();
    writeInt32(static_cast<int>(steps.size()), out);
    for (const Step& s : steps) {
        // Each step takes five bytes, one for the letter and four for the count; loadData relies
        // on this size and on the order of all fields here.
        writer.writeByte(static_cast<unsigned char>(s.cmd));
        writeInt32(s.count, out);
    }
    writeInt32(static_cast<int>(names.size()), out);
    // The extra byte is the terminating zero that marks the end of the name.
    for (const std::string& n : names) writer.writeBytes(n.c_str(), n.size() + 1);
    writer.writeByte(static_cast<unsigned char>(cmd));
    for (const int v : {counter, count, targetX, targetY}) writeInt32(v, out);
    writer.writeByte(removeAtTarget ? 1 : 0);
    writeInt32(fade, out);
}

bool AutoWalk::loadData(BinaryReader& reader, int version) {
    // Everything is read into a local walk, so a failed load leaves the current one unchanged.
    AutoWalk w;
    const int stepCount = reader.readInt();
    // The count must fit the bytes left before the loop starts, so a damaged number cannot fill
    // memory.
    if (stepCount < 0 || stepCount > kMaxSteps || stepCount > reader.remaining() / 5) return false;
    for (int i = 0; i < stepCount; ++i) {
        Step s;
        s.cmd = static_cast<char>(reader.readByte());
        s.count = reader.readInt();
        w.steps.push_back(s);
    }
    const int nameCount = reader.readInt();
    // Even an empty name takes one byte.
    if (nameCount < 0 || nameCount > reader.remaining()) return false;
    for (int i = 0; i < nameCount; ++i) w.names.emplace_back(reader.readString());
    w.cmd = static_cast<char>(reader.readByte());
    w.counter = reader.readInt();
    w.count = reader.readInt();
    w.targetX = reader.readInt();
    w.targetY = reader.readInt();
    w.removeAtTarget = reader.readByte() != 0;
    // Data from before kFadeVersion holds no fade, and reading one would take bytes that belong to
    // what follows.
    w.fade = version >= kFadeVersion ? reader.readInt() : 0;
    if (reader.failed()) return false;
    *this = std::move(w);
    return true;
}
