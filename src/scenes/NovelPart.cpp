/*
 * Passes script control, saving and loading on to one ImplementWindows host, which it owns and
 * which provides the engine and the windows. The part itself keeps just the keep-visible and pause
 * settings.
 */
#include "scenes/NovelPart.h"

#include "gui/HistoryWindow.h"
#include "gui/TextWindow.h"
#include "scenes/ImplementWindows.h"
#include "script/ScriptEngine.h"

NovelPart::NovelPart(SceneBase* owner, const NovelServices& services)
    : m_host(std::make_unique<ImplementWindows>(owner, services)), m_owner(owner) {}

// Defined here because the unique_ptr needs the complete ImplementWindows type, which the header
// only declares.
NovelPart::~NovelPart() = default;

bool NovelPart::isHistoryOpen() const { return m_host && m_host->history() && m_host->history()->isOpen; }

int NovelPart::update() { return m_host->update() ? 1 : 0; }

bool NovelPart::draw() {
    // Returns false without drawing when no script runs, which includes a host that has no engine.
    if (!isRunning()) return false;
    m_host->draw();
    return true;
}

bool NovelPart::isRunning() { return m_host->engine() && m_host->engine()->isRunning(); }

void NovelPart::startScript(const char* name, bool keepPartVisible) {
    m_keepPartVisible = keepPartVisible;
    // The engine is used unchecked here and in runCommand(), so it must exist before either call.
    m_host->engine()->loadScript(name, false);
}

void NovelPart::setSceneChangeEnabled(bool enabled) {
    if (m_host->engine()) m_host->engine()->setSceneChangeEnabled(enabled);
}

int NovelPart::runCommand(const char* text) { return m_host->engine()->runInline(text); }

int NovelPart::loadData(BinaryReader& reader, int version, Logger* log) {
    return m_host->loadData(reader, version, log);
}

int NovelPart::saveData(std::vector<char>& out, Logger* log) { return m_host->saveData(out, log); }

bool NovelPart::checkData(BinaryReader& reader, int version, Logger* log) {
    return m_host->checkData(reader, version, log);
}

void NovelPart::setDungeonScript(bool on) { m_host->textWindow()->setDungeonScript(on); }

bool NovelPart::isDungeonScript() const { return m_host->textWindow()->isDungeonScript(); }
