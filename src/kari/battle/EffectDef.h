#pragma once
// One row of "effect.csv": an effect animation's pictures and timing.
#include <string>

struct EffectDef {
    int number = 0;
    int frameTime = 0;   // updates each picture stays
    int column2 = 0;     // kept, not used
    int imageCount = 0;  // number of pictures; 0: one still picture
    bool flag = false;   // kept, not used
    std::string label;   // kept, not used
    std::string spriteBase;
};
