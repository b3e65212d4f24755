// Pictures of the three tabs for the documentation, written when
// MIREVA_CONFIG_SHOTS names a folder (the test only checks that they render).
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"

using namespace config_test;

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void eachTab() {
        VirtualPad pad;
        ToolMachine m;
        auto d = m.open();
        const QString folder = qEnvironmentVariable("MIREVA_CONFIG_SHOTS");
        const char* const names[] = {"config-general.png", "config-keys.png", "config-joypad.png"};
        for (int tab = 0; tab < 3; ++tab) {
            d->ui().tabWidget->setCurrentIndex(tab);
            if (tab == 1) {
                QListView* view = d->ui().actionListView;
                const QModelIndex a = view->model()->index(4, 0);
                view->setCurrentIndex(a);
                // visualRect answers in viewport coordinates, so the click goes to the viewport
                // and not to the view itself.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(a).center());
            }
            if (tab == 2) {
                // Both controls are pressed before the joypad test runs and are never let go, so
                // they are still held when the picture is taken.
                pad.hat(SDL_HAT_UP);
                pad.button(1, true);
                d->runJoypadTest();
            }
            settle();
            const QImage shot = d->grab().toImage();
            // A grabbed picture is measured in device pixels, so the two sizes agree at a pixel
            // ratio of 1.
            QCOMPARE(shot.size(), d->size());
            QVERIFY(shot.width() >= 640 && shot.height() >= 480);
            // QImage::save creates no folders: a named folder that does not exist fails the test
            // here.
            if (!folder.isEmpty()) QVERIFY(shot.save(folder + QLatin1Char('/') + QLatin1String(names[tab])));
        }
    }
};

static config_test::RegisterTest<ScreenshotTest> registerScreenshotTest;

#include "screenshot_test.moc"
