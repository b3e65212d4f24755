/*
 * Runs the party menu: init loads the shared sheet, font and digit picture, bundles them in a
 * StatusContext, builds the tabs for battle or field with one icon apiece, and opens the first.
 * update turns a clicked icon or a paging key into a switchTab call, which closes the old tab
 * before it opens the new one; the current tab's own update decides whether the menu closes. Tabs
 * and icons share one index, so m_current selects from both lists. Before init and after dispose,
 * update returns 1 and draw paints nothing.
 */
#include "kari/status/StatusPart.h"

#include <span>

#include "core/FlagValue.h"
#include "core/Globals.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "gui/TexturePackerButton.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/EquipCl.h"
#include "kari/status/FormationCl.h"
#include "kari/status/ItemCl.h"
#include "kari/status/ManualCl.h"
#include "kari/status/OptionCl.h"
#include "kari/status/QuestCl.h"
#include "kari/status/ShijiCl.h"
#include "kari/status/SkillCl.h"
#include "kari/status/SkillUseCl.h"
#include "kari/status/StatusCl.h"
#include "kari/status/StatusContext.h"

namespace {

constexpr int kFontSize = 21, kFontTexture = 1024, kFontOutline = 1;
constexpr uint32_t kFontOutlineColor = 0xFF000000, kFontColor = 0xFFFFFFFF;
constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr float kPulseStep = 0.003f, kPulseGrow = 0.2f, kPulseEnd = 0.4f;

enum class TabKind { Orders, Status, Items, Equipment, SkillSlots, SkillUse, Quest, Formation, Manual, System };

struct TabRow {
    const char* icon;
    TabKind kind;
    uint32_t color;
};

// The tabs in their cycling order; each one's next and previous are its neighbours.
constexpr TabRow kBattleRows[] = {
    {"icon_shiji1", TabKind::Orders, 0xFFFF914C},     {"icon_status1", TabKind::Status, 0xFFFF7F7F},
    {"icon_item1", TabKind::Items, 0xFF2CCF2C},       {"icon_equip1", TabKind::Equipment, 0xFFB87550},
    {"icon_skill1", TabKind::SkillSlots, 0xFFEAD816},
};
constexpr TabRow kFieldRows[] = {
    {"icon_status1", TabKind::Status, 0xFFFF7F7F},       {"icon_item1", TabKind::Items, 0xFF2CCE2C},
    {"icon_manage1", TabKind::SkillUse, 0xFFEF9337},     {"icon_equip1", TabKind::Equipment, 0xFFE9D716},
    {"icon_skill1", TabKind::SkillSlots, 0xFFEF9337},    {"icon_map1", TabKind::Quest, 0xFFF7C99B},
    {"icon_formation1", TabKind::Formation, 0xFF7FBEFF}, {"icon_manual1", TabKind::Manual, 0xFF8F5DA1},
    {"icon_option1", TabKind::System, 0xFFFF7FBF},
};

// Builds the page for a kind. A new kind needs a case here, or buildTabs stores a null tab that
// switchTab would dereference.
std::unique_ptr<StatusPart::SubPart> makeTab(TabKind kind, const StatusContext& context) {
    switch (kind) {
        case TabKind::Orders:
            return std::make_unique<ShijiCl>(context);
        case TabKind::Status:
            return std::make_unique<StatusCl>(context);
        case TabKind::Items:
            return std::make_unique<ItemCl>(context);
        case TabKind::Equipment:
            return std::make_unique<EquipCl>(context);
        case TabKind::SkillSlots:
            return std::make_unique<SkillCl>(context);
        case TabKind::SkillUse:
            return std::make_unique<SkillUseCl>(context);
        case TabKind::Quest:
            return std::make_unique<QuestCl>(context);
        case TabKind::Formation:
            return std::make_unique<FormationCl>(context);
        case TabKind::Manual:
            return std::make_unique<ManualCl>(context);
        case TabKind::System:
            return std::make_unique<OptionCl>(context);
    }
    return nullptr;
}

int iconTop(int k) { return StatusPart::kIconY + StatusPart::kIconPitch * k; }

}  // namespace

StatusPart::StatusPart(DirectGraphic& graphics, ImageLayer& images, SceneBase* scene, InputDevice* input,
                       MersenneTwister* random, Kari* kari)
    : m_graphics(graphics), m_images(images), m_scene(scene), m_input(input), m_random(random), m_kari(kari) {}

StatusPart::~StatusPart() { dispose(); }

void StatusPart::init() {
    dispose();
    const GuiContext gui{*m_input, m_graphics, m_images};
    m_sheet = std::make_unique<TexturePackerGUI>(gui, "status.png", "status.xml");
    m_text = FreeTypeTexture::getInstance(m_graphics, kFontSize, __FILE__, __LINE__, kFontTexture, kFontOutline,
                                          kFontOutlineColor, kFontColor);
    m_text->topColor = 0xFFFFFFFF;
    m_digitImage = m_images.addImage("number_han2.png", 0, 0, nullptr, 0);
    m_context =
        std::make_unique<StatusContext>(StatusContext{*m_kari, gui, m_scene, m_text, m_sheet.get(), m_digitImage});
    buildTabs(m_kari->isInBattle());
    buildIcons();
    // With -1 there is no current tab to close, and switchTab does not refuse tab 0 as already
    // current.
    m_current = -1;
    switchTab(0);
}

void StatusPart::buildTabs(bool inBattle) {
    const std::span<const TabRow> rows =
        inBattle ? std::span<const TabRow>(kBattleRows) : std::span<const TabRow>(kFieldRows);
    const int count = int(rows.size());
    m_tabs.clear();
    for (int k = 0; k < count; ++k) {
        TabEntry entry;
        entry.icon = rows[std::size_t(k)].icon;
        entry.tab = makeTab(rows[std::size_t(k)].kind, *m_context);
        // Neighbours wrap around: with five tabs, tab 4 has next 0 and tab 0 has previous (0 + 5 -
        // 1) % 5 = 4. Adding count keeps the left side of the remainder from going negative.
        entry.next = (k + 1) % count;
        entry.previous = (k + count - 1) % count;
        entry.color = rows[std::size_t(k)].color;
        m_tabs.push_back(std::move(entry));
    }
}

void StatusPart::buildIcons() {
    // The sheet's button list holds raw pointers, so the buttons in it are deleted before the list
    // is emptied; m_icons then only borrows the new ones.
    for (TexturePackerButton* button : m_sheet->buttons) delete button;
    m_sheet->buttons.clear();
    m_sheet->clearGroups();
    m_icons.clear();
    for (int k = 0; k < int(m_tabs.size()); ++k) {
        auto* icon = new TexturePackerButton(m_sheet->getPacker(), m_tabs[std::size_t(k)].icon, kIconX, iconTop(k));
        m_sheet->buttons.push_back(icon);
        m_icons.push_back(icon);
    }
}

void StatusPart::resetIcons() {
    for (int k = 0; k < int(m_icons.size()); ++k) m_icons[std::size_t(k)]->setPosition(kIconX, iconTop(k));
}

void StatusPart::switchTab(int k) {
    if (k == m_current || k < 0 || k >= int(m_tabs.size())) return;
    if (m_current >= 0) m_tabs[std::size_t(m_current)].tab->close();
    m_current = k;
    // pulseIcon may have left the outgoing icon shifted off its place in mid-pulse, so the whole
    // column is put back.
    resetIcons();
    // The tabs share this sheet, so the clearing has to come before open, or it would wipe what
    // the new tab puts there.
    m_sheet->clearImages();
    m_next = m_tabs[std::size_t(k)].next;
    m_previous = m_tabs[std::size_t(k)].previous;
    m_tabs[std::size_t(k)].tab->open();
}

// Returns the index wanted, which is m_current when nothing was pressed. The forward keys are
// tested first and win when both directions come in the same frame.
int StatusPart::tabKeys() {
    // Pad and keyboard together must say "released" and nothing else.
    if (m_input->checkC() == BUTTON_RELEASED || m_input->wheel < 0 || m_input->checkPageDown() == BUTTON_RELEASED)
        return m_next;
    if (m_input->checkD() == BUTTON_RELEASED || m_input->wheel > 0 || m_input->checkPageUp() == BUTTON_RELEASED)
        return m_previous;
    return m_current;
}

void StatusPart::pulseIcon() {
    float scale = 1.0f;
    // At phase 0.1 the scale is 1.1, at 0.3 it is 0.4 + 1 - 0.3 = 1.1 again, and from 0.4 on the
    // phase starts over at scale 1. With steps of 0.003 a cycle takes about 134 updates.
    if (s_pulse < kPulseGrow) {
        scale = 1.0f + s_pulse;
    } else if (s_pulse < kPulseEnd) {
        scale = kPulseEnd + 1.0f - s_pulse;
    } else {
        s_pulse = 0.0f;
    }
    s_pulse += kPulseStep;
    TexturePackerButton* icon = m_icons[std::size_t(m_current)];
    if (icon->instanceId == 0) return;
    const float w = float(icon->getWidth()), h = float(icon->getHeight());
    // Moving the sprite up and left by half its growth keeps the icon's centre fixed: a width of
    // 60 at scale 1.2 shifts x by 6, from 5 to -1, and the size is passed as 120 percent.
    m_sheet->getPacker()->setSpritePosition(icon->instanceId, float(kIconX) - (scale - 1.0f) * w / 2.0f,
                                            float(iconTop(m_current)) - (scale - 1.0f) * h / 2.0f,
                                            int(scale * 100.0f + 0.5f));
}

int StatusPart::update() {
    if (!m_sheet || m_current < 0) return 1;
    m_sheet->update();
    for (int k = 0; k < int(m_icons.size()); ++k) {
        TexturePackerButton* icon = m_icons[std::size_t(k)];
        if (!icon->pressed) continue;
        // Lowering the flag by hand keeps one click from being handled again in the next frame.
        // The return below means a newly opened tab gets its first update only on the next call.
        icon->pressed = false;
        icon->updateImage();
        switchTab(k);
        return 0;
    }
    switchTab(tabKeys());
    pulseIcon();
    return m_tabs[std::size_t(m_current)].tab->update() != 0 ? 1 : 0;
}

bool StatusPart::draw() {
    if (!m_sheet || m_current < 0) return true;
    const uint32_t color = m_tabs[std::size_t(m_current)].color;
    // The mask keeps the colour and cuts the alpha to 0x60: 0xFFFF7F7F becomes 0x60FF7F7F, so the
    // scene behind shows through.
    m_graphics.drawRect(0, 0, kScreenWidth, kScreenHeight, color & kVeilAlphaMask, true);
    m_graphics.drawRect(0, 0, kBorder, kScreenHeight, color, true);
    m_graphics.drawRect(0, 0, kScreenWidth, kBorder, color, true);
    m_graphics.drawRect(0, kScreenHeight - kBorder, kScreenWidth, kBorder, color, true);
    m_graphics.drawRect(kScreenWidth - kBorder, 0, kBorder, kScreenHeight, color, true);
    m_tabs[std::size_t(m_current)].tab->draw();
    return true;
}

void StatusPart::dispose() {
    if (m_text) FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
    if (m_digitImage != -1) m_images.removeImage(m_digitImage, true);
    m_digitImage = -1;
    // close runs while the sheet and the context still exist. m_current goes to -1 below, so a
    // second dispose does not close the tab again.
    if (m_current >= 0 && m_current < int(m_tabs.size())) m_tabs[std::size_t(m_current)].tab->close();
    m_tabs.clear();
    m_icons.clear();
    m_current = m_next = m_previous = -1;
    m_sheet.reset();
    m_context.reset();
}
