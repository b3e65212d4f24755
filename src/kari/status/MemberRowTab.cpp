/*
 * Passes the page's requests on to the derived tab: the page has already updated its row and list
 * cursor when update returns, so both are read afterwards.
 */
#include "kari/status/MemberRowTab.h"

#include "gui/PageSelectDialog.h"

MemberRowTab::MemberRowTab(const StatusContext& context, const MemberRowLayout& layout)
    : m_context(context), m_page(context, layout) {}

int MemberRowTab::update() {
    switch (m_page.update()) {
        case MemberRowPage::Request::Close:
            return 1;
        case MemberRowPage::Request::OpenRow:
            openRow(getRow());
            return 0;
        case MemberRowPage::Request::DecideLine:
            decideLine(getList()->cursor);
            return 0;
        default:
            return 0;
    }
}
