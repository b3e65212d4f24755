#pragma once
// The block of figures of one member that the status and equipment tabs show:
// level, experience, HP and MP, then either the four values with the worn
// items and the look, or the five skill slots.
#include <string>

class Mikata;
struct StatusContext;

class MemberStatusDraw {
public:
    static constexpr const char* kNone = "なし";
    static constexpr const char* kNoNextLevel = "------";

    // Queues its texts on the shared renderer (the caller flushes) and draws
    // its digits at once.
    static void draw(const StatusContext& context, int x, int y, const Mikata& member, bool parametersView);
    // The sum of one value over the four worn items.
    static int equipmentSum(const StatusContext& context, const Mikata& member, int stat);
    // The name of the worn item of a slot, or "なし".
    static std::string equipmentName(const StatusContext& context, const Mikata& member, int slot);
    // The name of the skill in a slot, or "なし".
    static std::string skillName(const StatusContext& context, const Mikata& member, int slot);
};
