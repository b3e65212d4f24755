#pragma once
// What the program needs before its dialog opens: the game's class name (the
// folder name of its state and the name of both programs' locks) and the
// folders of this machine.
#include <QApplication>
#include <QString>

#include "Dialog.h"

namespace config {

// The game's window class name, from the settings the game carries.
QString gameClassName();

// Qt's own Japanese texts for its standard buttons and dialogs ("はい",
// "いいえ", "キャンセル"), from the translations installed with Qt.
void installTranslations(QApplication& app);

// The context of the real machine; displays may be null.
DialogContext machineContext(gfx::System* displays);

}  // namespace config
