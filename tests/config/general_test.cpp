// The general tab with its displays and modes: what it shows from
// "config.ini" and what it writes back.
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"
#include "core/TextProperty.h"

using namespace config_test;

namespace {

QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
    return list;
}

// Reads from the disk, not from the dialog. A key that was not written gives "<missing>", which
// differs from an empty value.
std::string saved(const ToolMachine& m, const char* section, const char* key) {
    return gameValue(m.readFile(m.savePath("config.ini")), section, key, "<missing>");
}

// Events queued by the click are run before returning, so what follows sees the dialog in its
// final state.
void save(config::Dialog& d) {
    d.ui().saveButton->click();
    settle();
}

}  // namespace

class GeneralTest : public QObject {
    Q_OBJECT

private slots:
    void displaysAndModes() {
        ToolMachine m;
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(items(u.adapterComboBox), QStringList({"0:Display A", "1:Display B"}));
        // Modes are kept by shape and by size. 1280x800 and 1280x1024 do not have the desktop's
        // 16:9, and 1024x576 does but is smaller than 1280x720. 1366x768 is not exactly 16:9
        // (1.7786 against 1.7778), so the shape is compared with some tolerance.
        QCOMPARE(items(u.fullscreenSizeComboBox),
                 QStringList({"デスクトップサイズに合わせる", "1280x720 60Hz", "1366x768 60Hz", "1600x900 60Hz",
                              "1600x900 75Hz", "1920x1080 60Hz"}));
        u.adapterComboBox->setCurrentIndex(1);
        // The list is rebuilt for the new display: its desktop is 5:4, so 1280x720 drops out
        // although the display offers it.
        QCOMPARE(items(u.fullscreenSizeComboBox), QStringList({"デスクトップサイズに合わせる", "1280x1024 60Hz"}));
        // Presets that some display of the desktop's shape can hold.
        QCOMPARE(items(u.windowSizeComboBox), QStringList({"カスタム", "1280x720", "1600x900", "1920x1080"}));
    }

    void defaultsWithoutConfig() {
        ToolMachine m;
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(d->saveDir(), QDir(m.saveDir()).absolutePath());
        QVERIFY(u.windowWinRadioButton->isChecked());
        QCOMPARE(u.windowSizeComboBox->currentIndex(), 1);
        QCOMPARE(u.winWidthEdit->text(), QStringLiteral("1280"));
        QVERIFY(u.winWidthEdit->isReadOnly());
        QVERIFY(u.vsyncCheckBox->isChecked());
        QCOMPARE(u.tabWidget->currentIndex(), 0);
        save(*d);
        QVERIFY(!d->isVisible());
        // Values are compared as text, so the notation counts too, such as the hexadecimal colour.
        // The three zeros for the full-screen size and rate belong to the first entry, which
        // follows the desktop.
        const struct {
            const char* section;
            const char* key;
            const char* value;
        } expected[] = {
            {"log", "main", "0"},
            {"window", "adapter", "0"},
            {"window", "vsync", "1"},
            {"window", "disableScreenSaver", "0"},
            {"text", "readColorChange", "1"},
            {"window", "drawtexture", "0"},
            {"window", "width", "1280"},
            {"window", "height", "720"},
            {"window", "windowMode", "1"},
            {"window", "size", "0"},
            {"text", "readColor", "0xffaaaaaa"},
            {"window", "fullWidth", "0"},
            {"window", "fullHeight", "0"},
            {"window", "fullRefresh", "0"},
            {"window", "fitMode", "0"},
        };
        for (const auto& e : expected) QCOMPARE(saved(m, e.section, e.key), std::string(e.value));
        // Saving only hides the dialog, which the test still owns, so its font list can be read
        // afterwards. The first font is the default.
        if (!d->fontFiles().empty()) QCOMPARE(saved(m, "text", "font"), d->fontFiles().front());
    }

    void storedValuesShowAndSaveBack() {
        ToolMachine m;
        // Several values fit no widget: there are two displays, so adapter 5 does not exist, and
        // neither fit 7 nor window mode 2 has an entry. The size is no preset and the font is not
        // installed.
        m.writeFile(m.savePath("config.ini"),
                    "[window]\r\nadapter=5\r\nfitMode=7\r\nwindowMode=2\r\nwidth=1000\r\nheight=700\r\n"
                    "fullWidth=1600\r\nfullHeight=900\r\nfullRefresh=75\r\n[text]\r\nreadColor=0x120880ff\r\n"
                    "font=nosuchfont.ttf\r\n");
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(u.adapterComboBox->currentIndex(), 0);
        QCOMPARE(u.fullScreenFitcomboBox->currentIndex(), -1);
        QVERIFY(u.windowWinRadioButton->isChecked());
        QCOMPARE(u.windowSizeComboBox->currentIndex(), 0);
        QVERIFY(!u.winWidthEdit->isReadOnly());
        // Loading does not apply the 4:3 coupling that typing does: 1000 would give 750, but the
        // stored 700 stays.
        QCOMPARE(u.winHeightEdit->text(), QStringLiteral("700"));
        // Both 60 Hz and 75 Hz are listed for this size, so the stored rate decides between them.
        QCOMPARE(u.fullscreenSizeComboBox->currentText(), QStringLiteral("1600x900 75Hz"));
        save(*d);
        QCOMPARE(saved(m, "window", "adapter"), std::string("0"));
        // The combo shows no fit; the stored one stays, and -1 is never written.
        QCOMPARE(saved(m, "window", "fitMode"), std::string("7"));
        QCOMPARE(saved(m, "window", "windowMode"), std::string("1"));
        QCOMPARE(saved(m, "window", "fullRefresh"), std::string("75"));
        // The colour part 0880ff is kept, while the leading 0x12 becomes 0xff: the saved colour is
        // fully opaque whatever was stored.
        QCOMPARE(saved(m, "text", "readColor"), std::string("0xff0880ff"));
        if (!d->fontFiles().empty()) QCOMPARE(saved(m, "text", "font"), d->fontFiles().front());
    }

    void presetSizeAndRefreshFreeMatch() {
        ToolMachine m;
        m.writeFile(m.savePath("config.ini"),
                    "[window]\r\nwidth=1600\r\nheight=900\r\nfullWidth=1600\r\nfullHeight=900\r\nwindowMode=0\r\n");
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QCOMPARE(u.windowSizeComboBox->currentText(), QStringLiteral("1600x900"));
        QVERIFY(u.winWidthEdit->isReadOnly());
        // Without a stored refresh rate the size alone is matched, and the first 1600x900 entry,
        // the one with 60 Hz, is taken.
        QCOMPARE(u.fullscreenSizeComboBox->currentText(), QStringLiteral("1600x900 60Hz"));
        QVERIFY(u.windowFullRadioButton->isChecked());
    }

    void customSizeCoupling() {
        ToolMachine m;
        auto d = m.open();
        config::DialogUi& u = d->ui();
        // Entry 0 is the custom size; it unlocks the fields, which are read-only while a preset is
        // chosen.
        u.windowSizeComboBox->setCurrentIndex(0);
        QVERIFY(!u.winWidthEdit->isReadOnly());
        u.winWidthEdit->clear();
        // Keys are sent one by one, as a user types, into a field emptied beforehand because they
        // add to its text. The other field follows at 4:3: 1000 * 3 / 4 = 750, and below 600 * 4 /
        // 3 = 800.
        QTest::keyClicks(u.winWidthEdit, "1000");
        QCOMPARE(u.winHeightEdit->text(), QStringLiteral("750"));
        u.winHeightEdit->clear();
        QTest::keyClicks(u.winHeightEdit, "600");
        QCOMPARE(u.winWidthEdit->text(), QStringLiteral("800"));
        // Returning to a preset overwrites the typed size with its own and locks the fields again.
        u.windowSizeComboBox->setCurrentIndex(3);
        QCOMPARE(u.winWidthEdit->text(), QStringLiteral("1920"));
        QVERIFY(u.winHeightEdit->isReadOnly());
    }

    void readColourFromTheColourDialog() {
        ToolMachine m;
        auto d = m.open();
        // Set before the click, because the colour dialog is modal and click() does not return
        // while it is open. The timer fires inside the dialog's own event loop.
        QTimer::singleShot(50, [] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->currentColor(), QColor(0, 255, 0));
            dialog->setCurrentColor(QColor(8, 128, 255));
            dialog->accept();
        });
        d->ui().colorToolButton->click();
        save(*d);
        // The channels 8, 128 and 255 are 08, 80 and ff in hexadecimal, with ff for full opacity
        // in front.
        QCOMPARE(saved(m, "text", "readColor"), std::string("0xff0880ff"));
    }

    void defaultButton() {
        ToolMachine m;
        // Both values are the opposite of their defaults, so a reset shows in both boxes and a
        // refused one in neither.
        m.writeFile(m.savePath("config.ini"), "[window]\r\nvsync=0\r\n[log]\r\nmain=1\r\n");
        auto d = m.open();
        config::DialogUi& u = d->ui();
        QVERIFY(u.logCheckBox->isChecked());
        answerNextBox(QMessageBox::No);
        u.defaultButton->click();
        QVERIFY(u.logCheckBox->isChecked());
        QVERIFY(!u.vsyncCheckBox->isChecked());
        SeenBox seen;
        answerNextBox(QMessageBox::Yes, &seen);
        u.defaultButton->click();
        QCOMPARE(seen.text, QStringLiteral("デフォルト設定に戻しますか？"));
        QVERIFY(!u.logCheckBox->isChecked());
        QVERIFY(u.vsyncCheckBox->isChecked());
    }

    void cancelWritesNothing() {
        ToolMachine m;
        const QByteArray config = "[window]\r\nvsync=0\r\n";
        m.writeFile(m.savePath("config.ini"), config);
        auto d = m.open();
        d->ui().vsyncCheckBox->setChecked(true);
        d->ui().cancelButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(m.readFile(m.savePath("config.ini")), config);
        // Cancelling does not create the second file either, nor did opening the dialog.
        QVERIFY(!QFile::exists(m.savePath("key.cfg")));
    }

    // A file that cannot be written is named, and the dialog stays open with
    // the user's changes.
    void writeFailureKeepsTheDialog() {
        ToolMachine m;
        auto d = m.open();
        d->show();
        // A folder with something in it takes the name config.ini, so no file can be put there. It
        // is made after open(), which therefore still starts from the defaults.
        QDir().mkpath(m.savePath("config.ini") + "/blocked");
        d->ui().logCheckBox->setChecked(true);
        SeenBox seen;
        answerNextBox(QMessageBox::Ok, &seen);
        d->ui().saveButton->click();
        QVERIFY(seen.shown);
        QVERIFY(seen.text.contains(QStringLiteral("config.ini")));
        // A successful save closes the dialog, so its staying visible is what tells the user that
        // the changes are still unsaved.
        QVERIFY(d->isVisible());
        QVERIFY(d->ui().logCheckBox->isChecked());
        // The key bindings could have been written, but the two files are saved together or not at
        // all.
        QVERIFY(!QFile::exists(m.savePath("key.cfg")));
    }
};

// The constructor adds a factory to the shared list during static initialisation; the test object
// itself is made only when that factory is called.
static config_test::RegisterTest<GeneralTest> registerGeneralTest;

#include "general_test.moc"
