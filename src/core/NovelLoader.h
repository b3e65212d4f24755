#pragma once
// The novel scene as the scene object drives it: starting and running scripts,
// the pause that the game's words set, and the novel scene's part of the
// "scene" save block.

#include <vector>

class BinaryReader;
class Logger;

class NovelLoader {
public:
    virtual ~NovelLoader() = default;
    virtual bool isRunning() = 0;
    // keepPartVisible: the current part stays drawn behind the script.
    virtual void startScript(const char* name, bool keepPartVisible) = 0;
    virtual int runCommand(const char* text) = 0;
    virtual int loadData(BinaryReader& reader, int version, Logger* log) = 0;
    virtual int saveData(std::vector<char>& out, Logger* log) = 0;
    // Reads the novel scene's part of the block as loadData would, changing
    // nothing: false when it is damaged.
    virtual bool checkData(BinaryReader& reader, int version, Logger* log) = 0;
    virtual void hook() {}

    virtual bool isKeepPartVisible() const = 0;
    // Whether the running script may load another script or return to the title.
    virtual void setSceneChangeEnabled(bool enabled) = 0;
    // While paused the scene object updates its current part instead of the script.
    virtual void setPause(bool paused) = 0;
    virtual bool isPaused() const = 0;
    // The script was started from the dungeon (its save block keeps this).
    virtual void setDungeonScript(bool on) = 0;
    virtual bool isDungeonScript() const = 0;
    // The script's backlog is open (it takes the cancel button for itself).
    virtual bool isHistoryOpen() const { return false; }
};
