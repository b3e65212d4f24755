#pragma once
// The system page: save, load and the options screen, opened by the scene
// over the menu, which stays open beneath them.
#include <memory>

#include "graphics/WindowImageDraw.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class PageSelectDialog;

class OptionCl : public StatusPart::SubPart {
public:
    static constexpr const char* kSave = "セーブ";
    static constexpr const char* kLoad = "ロード";
    static constexpr const char* kOptions = "オプション";
    static constexpr int kListX = 100, kListY = 15;
    // The list has no frame of its own; this panel lies under it, a margin
    // around its three rows and its cursor box, so it reads over any screen.
    static constexpr int kPanelX = 88, kPanelY = 6, kPanelWidth = 346, kPanelHeight = 92;

    explicit OptionCl(const StatusContext& context);
    ~OptionCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Acts on list line i.
    void choose(int line);
    PageSelectDialog* getList() const { return m_list.get(); }
    WindowImageDraw& getPanel() { return m_panel; }

private:
    StatusContext m_context;
    WindowImageDraw m_panel{m_context.gui.graphic, "window_option.png"};
    std::unique_ptr<PageSelectDialog> m_list;
};
