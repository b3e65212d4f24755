#pragma once

// One screen of the game. The scene object owns every part, keeps them in a
// registry by name and drives the current one each frame.
//
// Results: the current part's update result is ignored; the save and option
// screens, shown as overlays, stay open while update returns -1; a sub-part
// stays open while update returns 0; a stacked part whose draw returns false
// stops the drawing of the parts stacked above it.
class ScenePart {
public:
    virtual ~ScenePart() {}
    // Makes the part's pictures, widgets and state; called each time the part
    // becomes current.
    virtual void init() = 0;
    virtual int update() = 0;
    virtual bool draw() = 0;
    // Releases what init made.
    virtual void dispose() = 0;
    virtual void setValue(int value) { m_value = value; }
    virtual int getValue() { return m_value; }
    virtual void hook() {}
    // Re-creates device resources after the device was reset.
    virtual void reset() {}
    // The part is current again after the part above it was popped.
    virtual void resume() {}

protected:
    int m_value = 0;
};
