#pragma once
// The script host's side of the interpreter: text, choices, key waits, alerts
// and the switches of the scenario window. The host implements it.

#include <string>
#include <vector>

class OuterInterface {
public:
    virtual ~OuterInterface() = default;
    virtual void quit() = 0;
    // Each choice is a shown text, '*' and a label.
    virtual void select(const std::vector<std::string>& choices) = 0;
    // One text line, already split from its speaker; lineNo is the reader's
    // number of the line plus one.
    virtual void message(const char* text, const char* chara, const char* face, int lineNo) = 0;
    virtual void setFaceVisible(bool visible) = 0;
    virtual void waitKey() = 0;
    virtual void alert(const char* text) = 0;
    virtual void setSkip(bool on) = 0;
    virtual void setAuto(bool on) = 0;
    virtual bool isScriptRunning() = 0;
    virtual void setMenuEnable(bool enable) = 0;
};

// The program-wide instance, published by the script host while it lives.
extern OuterInterface* g_outerInterface;
