#pragma once
// The system page: save, load and the options screen, opened by the scene
// over the menu, which stays open beneath them.
#include <memory>

#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class PageSelectDialog;

class OptionCl : public StatusPart::SubPart {
public:
    static constexpr const char* kSave = "セーブ";
    static constexpr const char* kLoad = "ロード";
    static constexpr const char* kOptions = "オプション";

    explicit OptionCl(const StatusContext& context);
    ~OptionCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Acts on list line i.
    void choose(int line);
    PageSelectDialog* getList() const { return m_list.get(); }

private:
    StatusContext m_context;
    std::unique_ptr<PageSelectDialog> m_list;
};
