#pragma once
// Hooks of a paged list for its owner; every one does nothing by default.
class FreeTypeTexture;
class PageSelectDialog;

class PageSelectListener {
public:
    virtual void onShow(PageSelectDialog* /*dialog*/, bool /*shown*/) {}
    // A cursor move is about to happen.
    virtual void onCursor(PageSelectDialog* /*dialog*/, int /*oldIndex*/, int /*newIndex*/) {}
    // Once per visible cell while the mouse is polled: x is the cell's right
    // edge including the gap, y its top.
    virtual void onUpdateItem(PageSelectDialog* /*dialog*/, int /*x*/, int /*y*/, int /*row*/, int /*page*/,
                              int /*rowsPerPage*/) {}
    virtual void onDrawItem(PageSelectDialog* /*dialog*/, int /*x*/, int /*y*/, int /*row*/, int /*column*/,
                            int /*page*/, int /*rowsPerPage*/, FreeTypeTexture* /*surface*/) {}

protected:
    ~PageSelectListener() = default;
};
