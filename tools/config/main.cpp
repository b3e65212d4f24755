// mireva-config: edits the game's settings and key bindings while the game is
// not running. It holds the lock "<class name>Config" while it is open, which
// keeps the game from starting; it does not start while the game or another
// copy of itself runs.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <string>

#include "Dialog.h"
#include "QuitSignals.h"
#include "ToolResources.h"
#include "ToolStart.h"
#include "platform/InstanceLock.h"
#include "platform/Window.h"
#include "platform/gfx/GlDevice.h"

namespace {

// Without a screen to show it on, the reason goes to standard error only.
int refuse(const QString& text) {
    std::fprintf(stderr, "mireva-config: %s\n", text.toUtf8().constData());
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal")) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("コンフィグツール"), text, QMessageBox::Ok);
        box.exec();
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString className = config::gameClassName();
    // Taken before the game's lock is looked at: a game starting meanwhile
    // then sees this lock and stops.
    platform::InstanceLock lock(className.toStdString() + "Config");
    if (!lock.acquire()) return refuse(QStringLiteral("コンフィグツールは既に起動しています"));
    if (platform::InstanceLock::exists(className.toStdString())) {
        return refuse(QStringLiteral("ゲームが起動しているため終了します"));
    }

    registerToolResources();
    config::installTranslations(app);
    // SIGTERM and SIGINT end the tool as its cancel button does, even while a
    // message box of the start is open.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    std::string error;
    const bool video = platform::initVideo(&error);
    if (!video) std::fprintf(stderr, "mireva-config: no display list: %s\n", error.c_str());
    int result = 0;
    {
        config::QuitSignals quit;
        config::Dialog* shown = nullptr;
        bool quitting = false;
        QObject::connect(&quit, &config::QuitSignals::received, [&] {
            quitting = true;
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
            if (shown != nullptr) shown->reject();
        });
        std::unique_ptr<gfx::System> displays = video ? gfx::createGlSystem() : nullptr;
        config::Dialog dialog(config::machineContext(displays.get()));
        if (!quitting) {
            shown = &dialog;
            dialog.show();
            result = app.exec();
        }
    }
    if (video) platform::quitVideo();
    unregisterToolResources();
    return result;
}
