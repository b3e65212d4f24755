#pragma once
// The party status page: up to four member panels in a two-by-two grid with
// face, name plate and figures, and the party's gold. A member can be made
// leader, and every panel flips between the values and the skills.
#include <cstdint>
#include <string>

#include "graphics/WindowImageDraw.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;

class StatusCl : public StatusPart::SubPart {
public:
    static constexpr int kMaxPanels = 4;
    static constexpr uint32_t kCursorTint = 0xFFFFCCCC, kPlainTint = 0xFFFFFFFF;

    explicit StatusCl(const StatusContext& context);

    int open() override;
    void close() override {}
    int update() override;
    void draw() override;

    int getCursor() const { return m_cursor; }
    bool isParametersView() const { return m_parametersView; }
    int getMemberCount() const { return m_memberCount; }
    WindowImageDraw& getFrames() { return m_frames; }
    // The gold line: full-width digits and separators, then "ＧＯＬＤ".
    static std::string goldText(int gold);

private:
    void rebuild();
    void layoutFrames();
    void moveCursor(int cursor);
    void swapWithLeader();
    int panelAt(int x, int y) const;
    void cursorKeys();

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_status.png"};
    bool m_parametersView = true;
    int m_cursor = 0;
    int m_memberCount;
};
