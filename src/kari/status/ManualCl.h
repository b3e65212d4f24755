#pragma once
// The manual page: the list of in-game manuals beside a viewer of its own
// that shows the chosen one's pages.
#include <memory>
#include <vector>

#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class ManualManager;
class PageSelectDialog;

class ManualCl : public StatusPart::SubPart {
public:
    static constexpr int kPageX = 300, kPageY = 50;

    explicit ManualCl(const StatusContext& context);
    ~ManualCl() override;

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Opens the manual of list line i by its number in the table.
    void openLine(int line);

    PageSelectDialog* getList() const { return m_list.get(); }
    ManualManager& getViewer() { return *m_viewer; }
    const std::vector<int>& getIds() const { return m_ids; }

private:
    StatusContext m_context;
    std::unique_ptr<ManualManager> m_viewer;
    std::unique_ptr<PageSelectDialog> m_list;
    std::vector<int> m_ids;  // the manual number of each list line
};
