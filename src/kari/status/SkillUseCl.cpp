/*
 * Runs a choice of caster, then skill, then a target if the skill is not the party heal.
 * m_choosingSkill and m_choosingTarget hold the step, and update() uses them to pick the list that
 * gets the input and the step that cancel returns to. A cast writes HP and MP straight into the
 * party members, after which the skill list is rebuilt, since what the caster can afford may have
 * changed. Both lists exist only between open() and close(), so the other calls need an open()
 * first.
 */
#include "kari/status/SkillUseCl.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

namespace {

constexpr int kPanelX = 150, kLabelsX = 300, kFiguresX = 350;
constexpr int kSkillsX = 650, kSkillsY = 45, kTargetsX = 1000, kTargetsY = 45;
constexpr int kNoMemberY = 60;
constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

SkillUseCl::SkillUseCl(const StatusContext& context)
    : m_context(context), m_panels(context, kPanelX, kLabelsX, kFiguresX) {}

SkillUseCl::~SkillUseCl() { close(); }

// Needs m_caster below memberCount(). With an empty party m_caster is 0 and there is no member to
// refer to, so callers test this first or rely on a skill list that is then empty.
Mikata& SkillUseCl::caster() const { return *m_context.kari.getParty()[std::size_t(m_caster)]; }

int SkillUseCl::open() {
    m_skills = std::make_unique<PageSelectDialog>(m_context.gui, 20, 250, 21, 256);
    m_targets = std::make_unique<PageSelectDialog>(m_context.gui, 4, 100, 21, 256);
    m_caster = 0;
    m_pending = nullptr;
    m_choosingSkill = m_choosingTarget = false;
    layout();
    buildSkillList();
    // buildSkillList() carries over the box setting it finds, so the box is switched off after it.
    // The page starts at the choice of the caster, where the skill list has no cursor.
    m_skills->cursorBoxOption = false;
    clearTargets();
    return 0;
}

void SkillUseCl::close() {
    m_skills.reset();
    m_targets.reset();
    m_listSkills.clear();
}

void SkillUseCl::layout() {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    m_frames.layout(vertices, 650, 15, 300, 500, kWhite);
    m_frames.layout(vertices, 1000, 15, 200, 120, kWhite);
    // The page's own frames and the member panels share one vertex list and are drawn together.
    // The panels only append, so the clearing is done here, as it is for the sheet.
    m_panels.layoutFrames(m_frames, m_caster);
    m_context.sheet->clearImages();
    m_panels.placeSprites();
}

void SkillUseCl::buildSkillList() {
    // Cursor and box are read before setItems() and written back after it, so a rebuild in the
    // middle of a step does not move the selection. A cursor past the new end goes to 0.
    const int keep = m_skills->cursor;
    const bool box = m_skills->cursorBoxOption;
    std::vector<PageSelectItem> lines;
    std::vector<bool> enabled;
    m_listSkills.clear();
    // An empty party leaves nobody to cast: the list stays empty.
    const std::vector<int> none;
    const std::vector<int>& learned = m_caster < memberCount() ? caster().learnedSkills : none;
    for (int id : learned) {
        const Skill* skill = m_context.kari.getSkill(id);
        // Only kinds 50 to 59 are listed. Other skills are skipped before any of the three vectors
        // grows, so a line number finds the right entry in each of them.
        if (skill == nullptr || skill->kind < kFirstFieldKind || skill->kind > kLastFieldKind) continue;
        lines.push_back({statustext::format("%-10s MP%2d", skill->name.c_str(), skill->mpCost), skill->description});
        // A cost equal to the remaining MP still counts as affordable: a 5 MP skill is enabled at
        // 5 MP and disabled at 4.
        enabled.push_back(skill->mpCost <= caster().mp);
        m_listSkills.push_back(skill);
    }
    m_skills->setItems(lines, 0, nullptr);
    m_skills->enabled = enabled;
    m_skills->frameOption = false;
    m_skills->cancelOption = false;
    m_skills->cursorBoxOption = box;
    m_skills->setPosition(kSkillsX, kSkillsY);
    m_skills->cursor = keep >= 0 && keep < int(lines.size()) ? keep : 0;
}

void SkillUseCl::buildTargetList() {
    const int keep = m_targets->cursor;
    std::vector<PageSelectItem> lines;
    for (int k = 0; k < memberCount(); ++k) lines.push_back({m_context.kari.getParty()[std::size_t(k)]->name, ""});
    m_targets->setItems(lines, 0, nullptr);
    m_targets->frameOption = false;
    m_targets->cancelOption = false;
    m_targets->cursorBoxOption = true;
    m_targets->setPosition(kTargetsX, kTargetsY);
    m_targets->cursor = keep >= 0 && keep < int(lines.size()) ? keep : 0;
}

// Empties the target list but keeps it alive, because draw() draws it in each step. m_pending
// keeps its value, so it is m_choosingTarget that tells whether a target is being chosen.
void SkillUseCl::clearTargets() {
    m_targets->setItems({}, 0, nullptr);
    m_targets->frameOption = false;
    m_targets->cursorBoxOption = false;
    m_targets->setPosition(kTargetsX, kTargetsY);
    m_choosingTarget = false;
}

void SkillUseCl::setCaster(int index) {
    if (index < 0 || index >= memberCount()) return;
    m_caster = index;
    layout();
    buildSkillList();
    // A target choice already begun belonged to the previous caster, so it is dropped.
    clearTargets();
    m_skills->cursorBoxOption = true;
}

void SkillUseCl::decideSkill(int line) {
    if (line < 0 || line >= int(m_listSkills.size())) return;
    const Skill* skill = m_listSkills[std::size_t(line)];
    if (skill->kind == kPartyHeal) {
        bool healed = false;
        for (int k = 0; k < memberCount(); ++k) {
            Mikata& m = *m_context.kari.getParty()[std::size_t(k)];
            // Members at full HP are skipped, and the MP is paid once, only if somebody was
            // healed. With power 30, a member at 80 of 100 rises to 100, not 110.
            if (m.hp >= m.fullHp()) continue;
            m.hp = std::min(m.hp + skill->power, m.fullHp());
            healed = true;
        }
        if (healed) caster().mp = std::max(caster().mp - skill->mpCost, 0);
        buildSkillList();
    } else {
        // Nothing is paid yet: decideTarget() takes the MP, so cancelling the target choice costs
        // nothing.
        m_pending = skill;
        buildTargetList();
        m_choosingTarget = true;
        m_skills->cursorBoxOption = false;
        buildSkillList();
    }
    // The line can come from a caller and differ from the list's cursor, so the cursor is set to
    // it after the rebuild.
    if (line < int(m_skills->items.size())) m_skills->cursor = line;
}

void SkillUseCl::decideTarget(int t) {
    if (m_pending == nullptr || t < 0 || t >= memberCount()) return;
    Mikata& target = *m_context.kari.getParty()[std::size_t(t)];
    target.hp = std::min(target.hp + m_pending->power, target.fullHp());
    caster().mp = std::max(caster().mp - m_pending->mpCost, 0);
    // The step does not change here, so the next decision casts the same skill again until the
    // player cancels. The rebuilt lists show the new MP state, and the cursor stays on the healed
    // member.
    buildSkillList();
    buildTargetList();
    m_targets->cursor = t;
}

int SkillUseCl::runList(PageSelectDialog& list) {
    int result = list.updateMouse();
    if (result == PageSelectDialog::RESULT_NONE) result = list.updateKey();
    return result;
}

int SkillUseCl::update() {
    InputDevice& in = m_context.gui.input;
    const bool cancel = in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED;
    if (!m_choosingSkill && !m_choosingTarget) {
        if (in.checkA() == BUTTON_RELEASED && m_caster < memberCount()) {
            m_choosingSkill = true;
            m_skills->cursorBoxOption = true;
            return 0;
        }
        if (cancel) return 1;
        // Without members the wrap-around below would divide by zero.
        if (memberCount() == 0) return 0;
        if (in.checkUp() == BUTTON_RELEASED) setCaster((m_caster + memberCount() - 1) % memberCount());
        else if (in.checkDown() == BUTTON_RELEASED) setCaster((m_caster + 1) % memberCount());
    } else if (!m_choosingTarget) {
        // A decision returns before cancel is looked at, so it wins when both come in the same
        // frame.
        if (runList(*m_skills) == PageSelectDialog::RESULT_DECIDED) {
            decideSkill(m_skills->cursor);
            return 0;
        }
        if (cancel) {
            m_choosingSkill = false;
            m_skills->cursorBoxOption = false;
            return 0;
        }
    } else {
        if (runList(*m_targets) == PageSelectDialog::RESULT_DECIDED) {
            decideTarget(m_targets->cursor);
            return 0;
        }
        if (cancel) {
            // m_choosingSkill is still true from the step before, so clearing the target choice
            // leads back to the skill list and not to the choice of caster.
            clearTargets();
            m_skills->cursorBoxOption = true;
            m_skills->show();
            return 0;
        }
    }
    // Reached in all three steps unless one of them returned above. Pointing at another panel
    // therefore changes the caster even during a choice of skill or target, and a click goes on to
    // the skills.
    if (const int k = m_panels.panelUnderPointer(); k >= 0) {
        if (k != m_caster) setCaster(k);
        if (in.mouseLeft == BUTTON_RELEASED) {
            m_choosingSkill = true;
            m_skills->cursorBoxOption = true;
        }
    }
    return 0;
}

void SkillUseCl::draw() {
    m_frames.draw();
    m_context.sheet->draw();
    m_panels.drawFigures();
    if (m_context.text && memberCount() == 0)
        m_context.text->addString(kPanelX, kNoMemberY, statustext::kNoMemberText, 0, kWhite);
    // Flushes the texts queued by drawFigures() before the lists are drawn, so the lists come out
    // on top.
    if (m_context.text) m_context.text->draw();
    m_skills->draw();
    m_targets->draw();
}
