// The scene's registry, its part stack, its state bytes and its save block.
#include "app/Scene.h"

#include <algorithm>
#include <cstring>

#include "app/WindowManager.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/ScenePart.h"
#include "scenes/SavePart.h"

namespace {
// The order in which the state bytes are written to the "scene" block.
constexpr SceneState kStateOrder[Scene::kStateBytes] = {
    SceneState::SaveScreenCopy, SceneState::SaveEnabled, SceneState::Flag2,         SceneState::Flag3,
    SceneState::NewGame,        SceneState::Flag7,       SceneState::TitleShortCut, SceneState::MenuEnabled};

// The saved part stack, of which only the top name counts (empty: no stack).
std::string readStackTop(BinaryReader& reader) {
    // Each name overwrites the one before, so the last one read is returned: saveData writes the
    // stack from the bottom up, and names "a", "b" give "b". A depth of zero or less gives an
    // empty string, and the failed() test ends the loop early when a damaged depth is larger than
    // the data.
    std::string top;
    const int depth = reader.readInt();
    for (int i = 0; i < depth && !reader.failed(); ++i) top = reader.readString();
    return top;
}
}  // namespace

void Scene::addScenePart(const std::string& name, ScenePart* part) {
    m_parts.emplace(name, part);  // a name registered before keeps its first part
}

ScenePart* Scene::getScenePart(const std::string& name) {
    auto it = m_parts.find(name);
    return it == m_parts.end() ? nullptr : it->second;
}

// Clears the part and its name together, since isDungeonScript and saveData judge the current part
// by its name alone.
void Scene::disposeNowPart() {
    if (m_nowPart == nullptr) return;
    m_nowPart->dispose();
    m_nowPart = nullptr;
    m_nowPartName.clear();
}

// Looks the name up before it disposes anything, so an unknown name returns null and leaves the
// current part running. The new part is already current, by pointer and by name, when its init
// runs.
ScenePart* Scene::changeScenePart(const std::string& name) {
    ScenePart* part = getScenePart(name);
    if (part == nullptr) return nullptr;
    disposeNowPart();
    m_nowPartName = name;
    m_nowPart = part;
    part->init();
    return part;
}

void Scene::pushScenePart(const std::string& name, std::uint8_t flag) {
    m_stack.push_back({m_nowPartName, m_nowPart, flag});
    m_drawBeneath = flag;
    // Forget the current part so that the change does not dispose it: it stays
    // initialised underneath.
    m_nowPart = nullptr;
    m_nowPartName.clear();
    changeScenePart(name);
}

void Scene::popScenePart() {
    Logger::print(&g_mainLog, "popScenePart start");
    // Done before the empty-stack test, so the overlay pointer is dropped even when there is
    // nothing to pop; while it is set, draw() leaves out the current part.
    if (m_nowPartName == "savepart") m_saveOverlay = nullptr;
    if (m_stack.empty()) {
        Logger::print(&g_mainLog, "popScenePart size 0");
        return;
    }
    if (m_nowPart) m_nowPart->dispose();
    // Copied, because pop_back destroys the entry. The part beneath stayed initialised during the
    // push, so it gets resume() and not init().
    PartStackEntry top = m_stack.back();
    m_stack.pop_back();
    m_nowPartName = top.name;
    m_nowPart = top.part;
    m_drawBeneath = top.flag;
    if (m_nowPart) m_nowPart->resume();
    Logger::print(&g_mainLog, "popScenePart end");
}

// Replaces only the sub-part; the current part and the stack stay as they are. As in
// changeScenePart, an unknown name changes nothing.
ScenePart* Scene::changeSubPart(const std::string& name) {
    ScenePart* part = getScenePart(name);
    if (part == nullptr) return nullptr;
    if (m_subPart) m_subPart->dispose();
    m_subPart = part;
    part->init();
    return part;
}

// There is one slot for the pushed bytes, not a stack: a second push before popFlags overwrites
// the first copy. All eight bytes are kept although three are cleared, so popFlags also undoes
// changes made to the other five in between.
void Scene::pushFlags() {
    std::memcpy(m_pushedState, m_state, sizeof m_state);
    state(SceneState::Flag2) = 0;
    state(SceneState::Flag3) = 0;
    state(SceneState::NewGame) = 0;
}

void Scene::popFlags() { std::memcpy(m_state, m_pushedState, sizeof m_state); }

void Scene::setSaveEnabled(std::uint8_t flag) {
    // Only a scene with a save screen records the permission.
    if (m_savePart == nullptr) return;
    state(SceneState::SaveEnabled) = flag ? 1 : 0;
    m_savePart->setSaveEnabled(flag != 0);
}

void Scene::quit() {
    if (g_windowManager) g_windowManager->quit();
}

bool Scene::isNovelRunning() { return m_novel.loader && m_novel.loader->isRunning(); }

bool Scene::isDungeonScript() { return m_nowPartName == "dungeon" && isNovelRunning(); }

void Scene::startScript(const char* fileName, int flag) {
    if (!m_novel.loader || !fileName) return;
    // Set before the start, so the loader knows whether the script belongs to the dungeon by the
    // time it begins.
    m_novel.loader->setDungeonScript(m_nowPartName == "dungeon");
    m_novel.loader->startScript(fileName, flag != 0);
}

void Scene::runCommand(const char* scriptText) {
    if (m_novel.loader && scriptText) m_novel.loader->runCommand(scriptText);
}

void Scene::setSaveComment(int comment) {
    if (m_savePart) m_savePart->setCommentEnabled(comment != 0);
}

void Scene::setScriptChangeEnabled(std::uint8_t flag) {
    if (m_novel.loader) m_novel.loader->setSceneChangeEnabled(flag != 0);
}

// The layout is eight state bytes, the stack depth, the stacked names from the bottom up, the
// novel loader's block, then the current part's name; names end in a zero byte. Saved from the
// save screen over the dungeon, that is depth 1, "dungeon", the novel block, "savepart". checkData
// and loadData must read in exactly this order.
int Scene::saveData(std::vector<char>& out, Logger* log) {
    for (SceneState byte : kStateOrder) out.push_back(static_cast<char>(state(byte)));
    writeInt32(static_cast<int>(m_stack.size()), out);
    for (const PartStackEntry& entry : m_stack) {
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back('\0');
    }
    if (m_novel.loader) m_novel.loader->saveData(out, log);
    out.insert(out.end(), m_nowPartName.begin(), m_nowPartName.end());
    out.push_back('\0');
    return 0;
}

// Walks the same layout as loadData but changes none of the scene's members. The novel block
// carries no length here, so its loader must consume exactly its own bytes for the last name to be
// found.
bool Scene::checkData(BinaryReader& reader, int version, Logger* log) {
    reader.readBytes(kStateBytes);
    readStackTop(reader);
    if (reader.failed()) {
        Logger::print(log, "Scene::loadData: the block ends inside the state bytes or the part stack");
        return false;
    }
    if (m_novel.loader && !m_novel.loader->checkData(reader, version, log)) {
        Logger::print(log, "Scene::loadData novel block damaged");
        return false;
    }
    reader.readString();
    if (reader.failed()) Logger::print(log, "Scene::loadData: the block ends before the current part's name");
    return !reader.failed();
}

int Scene::loadData(BinaryReader& reader, int version, Logger* log) {
    Logger::print(&g_mainLog, "Scene::loadData start");
    m_changeFlag = 0;
    // Read in the order of kStateOrder, which differs from the numbering of SceneState: Flag7 is
    // the sixth byte in the block but index 7 in m_state. Changing that order would change the
    // meaning of existing saves.
    for (SceneState byte : kStateOrder) state(byte) = reader.readByte();
    state(SceneState::SaveEnabled) = state(SceneState::SaveEnabled) ? 1 : 0;
    state(SceneState::MenuEnabled) = state(SceneState::MenuEnabled) ? 1 : 0;
    if (m_savePart) {
        m_savePart->setSceneFlag0(state(SceneState::SaveScreenCopy) != 0);
        m_savePart->setSaveEnabled(state(SceneState::SaveEnabled) != 0);
    }

    // The parts that the loaded state replaces: disposed below, once it is
    // known which part becomes current.
    std::vector<ScenePart*> replaced;
    // Gathered from the current part down through the stack, so that they are later disposed from
    // the top to the bottom.
    if (m_nowPart) replaced.push_back(m_nowPart);
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (it->part) replaced.push_back(it->part);
    }
    m_nowPart = nullptr;
    m_nowPartName.clear();
    m_stack.clear();

    const std::string stackName = readStackTop(reader);

    ScenePart* title = getScenePart("title");
    if (title) title->dispose();

    if (m_novel.loader && m_novel.loader->loadData(reader, version, log) != 0) {
        Logger::print(&g_mainLog, "Scene::loadData novel block damaged");
        return -1;
    }

    const char* saved = reader.readString();
    std::string name = saved ? saved : "";
    if (!stackName.empty()) name = stackName;  // saved from the save screen: resume under it
    // Saved from the save screen over no part (a story started from the title):
    // the screen is an overlay that the load has closed, never a part to resume in.
    if (name == "savepart") name.clear();

    // With a stack top of "gakuen" and a current name of "savepart", the name is now "gakuen", and
    // that part becomes current.
    ScenePart* next = name.empty() ? nullptr : getScenePart(name);
    ScenePart* saveScreen = getScenePart("savepart");  // already disposed by the save container
    std::vector<ScenePart*> disposed;
    for (ScenePart* part : replaced) {
        // The part to resume is kept, the title was disposed above, and a part can appear more
        // than once among the replaced ones, so the list of disposed parts makes sure each gets a
        // single dispose().
        if (part == next || part == title || part == saveScreen) continue;
        if (std::find(disposed.begin(), disposed.end(), part) != disposed.end()) continue;
        part->dispose();
        disposed.push_back(part);
    }

    if (!name.empty()) {
        if (next) {
            m_nowPartName = name;
            m_nowPart = next;
            // This part is rebuilt after the novel block is loaded and once it is current; other
            // parts are made current without a call to init() here.
            if (name == "gakuen") {
                next->dispose();
                next->init();
            }
        }
    } else {
        // The current part was forgotten above, so this acts only if loading the novel block has
        // made one current since.
        disposeNowPart();
    }
    Logger::print(&g_mainLog, "Scene::loadData end");
    return 0;
}
