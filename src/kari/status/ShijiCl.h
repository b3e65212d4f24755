#pragma once
// The orders page, offered in battle: one column per member with its six
// order switches, which the allies' battle thinking reads.
#include "graphics/WindowImageDraw.h"
#include "kari/status/RowHighlight.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class ShijiCl : public StatusPart::SubPart {
public:
    static constexpr int kColumnPitch = 290, kMaxMembers = 4;
    static constexpr uint32_t kSelectedTint = 0xCCFF8080;

    explicit ShijiCl(const StatusContext& context);

    int open() override;
    void close() override {}
    int update() override;
    void draw() override;

    int getMember() const { return m_member; }
    int getRow() const { return m_row; }

private:
    int memberCount() const;
    void layout();
    void flip();

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_command.png"};
    int m_member = 0;
    int m_row = 0;
    RowHighlight m_highlight;
};
