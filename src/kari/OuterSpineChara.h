#pragma once
// What a skeletal character asks of the game around it: its action records,
// the shared effect animations, and its voices and sounds.
#include <string>

class Action;

class OuterSpineChara {
public:
    virtual ~OuterSpineChara() = default;
    // The action of the character section and number (the game ends the program when its table lacks it).
    virtual const Action* getAction(const std::string& section, int number) = 0;
    // Starts an effect animation at a point of the stage or map (not the screen).
    virtual void startEffect(int effect, int x, int y) = 0;
    virtual void playVoice(const std::string& section, const std::string& voice) = 0;
    // A sound effect on the "se" channel.
    virtual void playSound(const std::string& name) = 0;
};
