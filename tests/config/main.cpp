// Runs the tool's test classes in one program: Qt offscreen, SDL's joystick
// support kept up for the whole run so that virtual controllers stay attached.
#include <SDL.h>

#include <QApplication>
#include <QTest>

#include "TestList.h"
#include "ToolResources.h"
#include "ToolStart.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerToolResources();
    config::installTranslations(app);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 2;
    int failed = 0;
    for (const auto& make : config_test::testClasses()) {
        std::unique_ptr<QObject> test = make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    unregisterToolResources();
    return failed == 0 ? 0 : 1;
}
