#pragma once
#include <string>

// Gives the description text stored in every save file (the game's progress).
class SaveListener {
public:
    virtual ~SaveListener() {}
    virtual std::string getSaveDescription() = 0;
};
