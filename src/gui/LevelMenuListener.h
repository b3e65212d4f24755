#pragma once
// The interface of a level menu's owner: every outcome of its menus and dialogs.
#include <string>
#include <vector>

class InputTextView;
class PageSelectDialog;
class TexturePackerButton;
class YesNoDialog;

class LevelMenuListener {
public:
    virtual ~LevelMenuListener() = default;
    // An item was chosen, or the menu cancelled (text "" and index -1); false closes the menu.
    virtual bool onSelect(PageSelectDialog* dialog, const std::string& menu, const std::string& text, int index) = 0;
    virtual void onYesNo(YesNoDialog* /*dialog*/, const std::string& /*name*/, bool /*yes*/) {}
    // Only for a non-zero value.
    virtual void onNumber(const std::string& /*name*/, int /*value*/) {}
    virtual void onUnused(void* /*unused*/) {}
    virtual void onButton(const std::string& /*menu*/, std::vector<TexturePackerButton*>& /*buttons*/,
                          TexturePackerButton* /*button*/, int /*index*/) {}
    virtual void onCursor(const std::string& /*menu*/, PageSelectDialog* /*dialog*/, int /*oldIndex*/,
                          int /*newIndex*/) {}
    // text is null when the entry was cancelled.
    virtual void onTextInput(InputTextView* /*view*/, const std::string& /*name*/, const std::string* /*text*/) {}
};
