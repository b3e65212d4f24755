#pragma once
// The scene part in which scenario scripts run. The scene object keeps the one
// instance apart from its named parts and updates and draws it over the
// current part while a script runs.

#include <memory>

#include "core/NovelLoader.h"
#include "core/SaveBase.h"
#include "core/ScenePart.h"

class ImplementWindows;
class SceneBase;
struct NovelServices;

class NovelPart : public ScenePart, public SaveBase, public NovelLoader {
public:
    NovelPart(SceneBase* owner, const NovelServices& services);
    ~NovelPart() override;

    // ScenePart: the part lives as long as the scene object.
    void init() override {}
    int update() override;
    bool draw() override;
    void dispose() override {}

    // NovelLoader
    bool isRunning() override;
    void startScript(const char* name, bool keepPartVisible) override;
    int runCommand(const char* text) override;
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    bool isKeepPartVisible() const override { return m_keepPartVisible; }
    void setSceneChangeEnabled(bool enabled) override;
    void setPause(bool paused) override { m_paused = paused; }
    bool isPaused() const override { return m_paused; }
    bool isHistoryOpen() const override;
    void setDungeonScript(bool on) override;
    bool isDungeonScript() const override;

    ImplementWindows* host() const { return m_host.get(); }

private:
    std::unique_ptr<ImplementWindows> m_host;
    SceneBase* m_owner;
    bool m_keepPartVisible = true;
    bool m_paused = false;
};
