// The controller tab with a controller of SDL's making: the rows it shows,
// the live test, the sensitivity, a controller that goes away, and what the
// game reads back.
#include <SDL.h>

#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"
#include "input/KeyBinding.h"

using namespace config_test;

namespace {

// Runs one pass of the live test directly instead of waiting for the dialog's timer. The
// controller tab, index 2, must be in front first, since a pass does nothing on another tab.
QString test(config::Dialog& d) {
    d.ui().tabWidget->setCurrentIndex(2);
    d.runJoypadTest();
    return d.ui().testLabel->text();
}

// A failed QVERIFY2 returns from this helper only: the test is marked failed, but the calling
// function runs on with the old choice.
void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

}  // namespace

class JoypadTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAndLiveTest() {
        // The pad comes before the dialog, so that it is already connected when open() fills the
        // combos, and it is destroyed after the dialog.
        VirtualPad pad;
        QVERIFY(pad.ok());
        ToolMachine m;
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(u.comboUpBox->currentText(), QStringLiteral("ハットスイッチ上"));
        QCOMPARE(u.comboLeftBox->currentText(), QStringLiteral("ハットスイッチ左"));
        QCOMPARE(u.comboRightBox->currentText(), QStringLiteral("ハットスイッチ右"));
        QCOMPARE(u.comboDownBox->currentText(), QStringLiteral("ハットスイッチ下"));
        QComboBox* const buttons[] = {u.comboABox,      u.comboBBox,        u.comboCBox,    u.comboDBox,
                                      u.comboPageUpBox, u.comboPageDownBox, u.comboSkipBox, u.comboKSkipBox};
        // The names count from 1 and the saved codes from 0: B shows "ボタン2" and is saved as 1
        // below.
        for (int i = 0; i < 8; ++i) QCOMPARE(buttons[i]->currentText(), QStringLiteral("ボタン%1").arg(i + 1));

        // Nothing happens away from the controller tab.
        u.tabWidget->setCurrentIndex(0);
        // Button 1 is held down, so only the tab in front can explain why the label keeps its
        // first text.
        pad.button(1, true);
        d->runJoypadTest();
        QCOMPARE(u.testLabel->text(), QStringLiteral("入力テスト"));

        pad.hat(SDL_HAT_UP);
        u.tabWidget->setCurrentIndex(2);
        QTRY_COMPARE(u.testLabel->text(), QStringLiteral("上ボタンＡボタン"));  // by the dialog's own timer
        pad.hat(SDL_HAT_CENTERED);
        pad.button(1, false);
        // B and C are held together, yet only B is reported. A direction and a button, as above,
        // are reported side by side.
        pad.button(2, true);
        pad.button(3, true);
        QCOMPARE(test(*d), QStringLiteral("Ｂボタン"));
        pad.button(2, false);
        pad.button(3, false);
        pad.axis(2, 32767);  // Z plus: no row shows it
        QCOMPARE(test(*d), QString());
        // Given to A, the throttle now reports A.
        choose(u.comboABox, QStringLiteral("スロットル上"));
        // The axis is still fully deflected from the step before, so the new choice alone changes
        // the result, without saving.
        QCOMPARE(test(*d), QStringLiteral("Ａボタン"));
        pad.axis(2, 0);
        // Page up keeps the same button: two rows may share one, and both are saved with code 4.
        choose(u.comboSkipBox, QStringLiteral("ボタン5"));
        pad.button(5, true);
        QCOMPARE(test(*d), QStringLiteral("スキップボタン"));  // skip is looked at before page up
        pad.button(5, false);

        d->ui().saveButton->click();
        const QByteArray saved = m.readFile(m.savePath("key.cfg"));
        const struct {
            const char* key;
            int code;
        } expected[] = {{"UPKEY", PAD_POV_UP},
                        {"LEFTKEY", PAD_POV_LEFT},
                        {"RIGHTKEY", PAD_POV_RIGHT},
                        {"DOWNKEY", PAD_POV_DOWN},
                        {"A", PAD_Z_PLUS},
                        {"B", 1},
                        {"C", 2},
                        {"D", 3},
                        {"PAGEUP", 4},
                        {"PAGEDOWN", 5},
                        {"SKIP", 4},
                        {"READSKIP", 7}};
        for (const auto& e : expected) {
            // Starts as true, so that the check below passes only if parsePadCode() clears it.
            bool malformed = true;
            QCOMPARE(parsePadCode(gameValue(saved, "joypad", e.key), &malformed), e.code);
            QVERIFY(!malformed);
        }
        // The axis is written by name, not as a number.
        QCOMPARE(gameValue(saved, "joypad", "A"), std::string("THROTTLE_UP_KEY"));
        QCOMPARE(gameValue(saved, "joypad", "xy"), std::string("1000"));
    }

    // The slider works as "xy" does in the game: a tenth of it is the threshold.
    void sensitivity() {
        VirtualPad pad;
        QVERIFY(pad.ok());
        ToolMachine m;
        // "THROTTLEUP" is a different spelling from the "THROTTLE_UP_KEY" that saving writes, and
        // must select the same entry.
        m.writeFile(m.savePath("key.cfg"), "[joypad]\r\nxy=500\r\nRIGHTKEY=RIGHTBUTTON\r\nA=THROTTLEUP\r\n");
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(u.houkouSlider->value(), 500);
        QCOMPARE(u.comboRightBox->currentText(), QStringLiteral("右ボタン"));
        QCOMPARE(u.comboABox->currentText(), QStringLiteral("スロットル上"));
        // With full deflection taken as 1000, 3000 of 32767 is about 91. That is over the
        // threshold of 50 for xy=500, but under the 200 for 2000. The 10000 further down is about
        // 305 and passes again.
        pad.axis(0, 3000);  // about 9 % of the way
        QCOMPARE(test(*d), QStringLiteral("右ボタン"));
        // The stick does not move here: the slider acts on the live test at once, before anything
        // is saved.
        u.houkouSlider->setValue(2000);
        QCOMPARE(test(*d), QString());
        pad.axis(0, 10000);  // about 30 %
        QCOMPARE(test(*d), QStringLiteral("右ボタン"));
        u.houkouSlider->setValue(700);
        d->ui().saveButton->click();
        QCOMPARE(gameValue(m.readFile(m.savePath("key.cfg")), "joypad", "xy"), std::string("700"));

        // A stored value beyond the slider's range is shown as its upper end, 2000.
        ToolMachine big;
        big.writeFile(big.savePath("key.cfg"), "[joypad]\r\nxy=99999\r\n");
        QCOMPARE(big.open()->ui().houkouSlider->value(), 2000);
    }

    // A stored control the controller does not have leaves the row empty, and
    // saving keeps the stored text.
    void unknownControlKeepsItsKey() {
        VirtualPad pad;
        QVERIFY(pad.ok());
        ToolMachine m;
        m.writeFile(m.savePath("key.cfg"), "[joypad]\r\nREADSKIP=12\r\n");
        auto d = m.open();
        // Index -1 means no choice. Saving must not turn it into a code, or the stored 12 would be
        // lost.
        QCOMPARE(d->ui().comboKSkipBox->currentIndex(), -1);
        d->ui().saveButton->click();
        QCOMPARE(gameValue(m.readFile(m.savePath("key.cfg")), "joypad", "READSKIP"), std::string("12"));
    }

    void lostControllerIsShownAndTheToolStays() {
        // Held by pointer, so that the controller can be taken away while the dialog is still
        // open.
        auto pad = std::make_unique<VirtualPad>();
        QVERIFY(pad->ok());
        ToolMachine m;
        auto d = m.open();
        pad->button(1, true);
        // Shows that the controller was in use before it goes, so the message afterwards comes
        // from the loss. That message differs from the one in noController().
        QCOMPARE(test(*d), QStringLiteral("Ａボタン"));
        pad.reset();
        QCOMPARE(test(*d), QStringLiteral("ジョイパッドが見つかりません"));
        QVERIFY(d->isVisible());
    }

    void noController() {
        ToolMachine m;
        auto d = m.open();
        QCOMPARE(d->ui().comboABox->count(), 0);
        QVERIFY(!d->ui().comboABox->isEnabled());
        QVERIFY(!d->ui().comboPageDownBox->isEnabled());
        QCOMPARE(test(*d), QStringLiteral("ジョイパッドが接続されていません"));
        d->ui().saveButton->click();
        const QByteArray saved = m.readFile(m.savePath("key.cfg"));
        QCOMPARE(gameValue(saved, "joypad", "xy"), std::string("1000"));
        // The last argument is what gameValue() returns when the game reads no such key. Without a
        // controller the sensitivity is saved, but no button assignment is written.
        QCOMPARE(gameValue(saved, "joypad", "A", "<none>"), std::string("<none>"));
    }
};

static config_test::RegisterTest<JoypadTest> registerJoypadTest;

#include "joypad_test.moc"
