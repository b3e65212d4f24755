#pragma once
// A status tab built on a member row page (the equipment and skill slot
// pages): the page picks the member and the row and runs the list; the tab
// says what opening a row and deciding a list line do.
#include "kari/status/MemberRowPage.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;
class PageSelectDialog;

class MemberRowTab : public StatusPart::SubPart {
public:
    MemberRowTab(const StatusContext& context, const MemberRowLayout& layout);

    // 1 when the page asks to close.
    int update() override;

    void selectMember(int index) { m_page.selectMember(index); }
    virtual void openRow(int row) = 0;

    int getMemberIndex() const { return m_page.getMemberIndex(); }
    int getRow() const { return m_page.getRow(); }
    bool isListMode() const { return m_page.isListMode(); }
    PageSelectDialog* getList() const { return m_page.getList(); }

protected:
    // The list line under the cursor was decided.
    virtual void decideLine(int line) = 0;
    Mikata& member() const { return m_page.member(); }

    StatusContext m_context;
    MemberRowPage m_page;
};
