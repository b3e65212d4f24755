#pragma once
// The current quest page: the accepted quest with its text and progress.
#include <string>

#include "graphics/WindowImageDraw.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class QuestCl : public StatusPart::SubPart {
public:
    static constexpr std::size_t kMaxTextBytes = 1023;

    explicit QuestCl(const StatusContext& context);

    int open() override;
    void close() override {}
    int update() override;
    void draw() override;

    // The page text for the party state as it is now.
    static std::string composeText(const Kari& kari);
    const std::string& getText() const { return m_text; }

private:
    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_map.png"};
    std::string m_text;
};
