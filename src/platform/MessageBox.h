#pragma once
// The modal message box: a warning box with the buttons "閉じる" (closes it)
// and "コピー" (copies the text to the clipboard; the box stays open). Texts
// come in Shift-JIS and are shown in UTF-8. Without a display the caption and
// the text go to standard error instead.
#include <functional>
#include <string_view>

struct SDL_Window;

namespace platform {

enum class MessageBoxButton { Close, Copy };

// Stands in for the person in front of the box: gets the Shift-JIS text and
// caption each time the box would be shown and answers with the button
// pressed. While one is set no real box is shown and nothing is written to
// standard error. An empty hook restores the real box.
using MessageBoxHook = std::function<MessageBoxButton(std::string_view text, std::string_view caption)>;
void setMessageBoxHook(MessageBoxHook hook);

// Shows the box over the owner window (none: a box of its own) and returns
// when it has been closed: true. A SIGTERM or SIGINT while it is open gives up
// on the box at once: false (and the program's quit event is queued when its
// events run). The hook, when set, is asked on a thread of its own as well.
bool showMessageBox(std::string_view text, std::string_view caption, SDL_Window* owner = nullptr);

// Puts a Shift-JIS text on the system clipboard as UTF-8 plain text; false
// when there is no clipboard to put it on.
bool setClipboardText(std::string_view text);

}  // namespace platform
