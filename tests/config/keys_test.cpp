// The keyboard tab: bindings shown, added, deleted and written to "key.cfg".
#include <QStandardItemModel>
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"
#include "input/KeyBinding.h"

using namespace config_test;

namespace {

// Returns an invalid index when no row has the label; clickAction() checks for that.
QModelIndex actionIndex(config::Dialog& d, const QString& label) {
    QAbstractItemModel* model = d.ui().actionListView->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString() == label) return model->index(r, 0);
    }
    return {};
}

// Makes the row current, so that the view can scroll to it, and then sends a real click to the
// middle of its rectangle, so the dialog reacts as it would to a user.
void clickAction(config::Dialog& d, const QString& label) {
    const QModelIndex index = actionIndex(d, label);
    QVERIFY(index.isValid());
    QListView* view = d.ui().actionListView;
    view->setCurrentIndex(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Flattens each table row into one string: the key's name, then its ON/OFF cells. The first of
// these is Shift, as registering Z with the Shift box checked gives "Z ON OFF OFF".
QStringList rows(config::Dialog& d) {
    QStringList list;
    QAbstractItemModel* model = d.ui().registTableView->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
        list << cells.join(QLatin1Char(' '));
    }
    return list;
}

// Only picks the key in the combo. Nothing is bound until registKeyButton is clicked.
void selectKey(config::Dialog& d, const QString& label) {
    const int i = d.ui().keyCodeComboBox->findText(label);
    QVERIFY(i >= 0);
    d.ui().keyCodeComboBox->setCurrentIndex(i);
}

// Reads the list back from the saved "key.cfg" with parseKeyList(), so it checks what was written
// and not what the dialog holds in memory.
KeyBindingList gameList(const ToolMachine& m, const char* action) {
    return parseKeyList(gameValue(m.readFile(m.savePath("key.cfg")), "keyboard", action));
}

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

private slots:
    // No "key.cfg" is written beforehand, so the rows are the built-in defaults. The two counts
    // must be changed along with the lists of actions and keys.
    void defaultsShown() {
        ToolMachine m;
        auto d = m.open();
        QCOMPARE(d->ui().actionListView->model()->rowCount(), 22);
        QCOMPARE(d->ui().keyCodeComboBox->count(), 111);
        clickAction(*d, "Aボタン");
        QCOMPARE(rows(*d), QStringList({"Z OFF OFF OFF", "Enter OFF OFF OFF", "スペースキー OFF OFF OFF",
                                        "テンキーEnter OFF OFF OFF", "テンキー5 OFF OFF OFF"}));
        clickAction(*d, "セーブ");
        QCOMPARE(rows(*d), QStringList({"S OFF OFF ON"}));
        clickAction(*d, "強制終了");
        QCOMPARE(rows(*d), QStringList({"Q OFF ON ON"}));
    }

    void registerDeleteAndSave() {
        ToolMachine m;
        auto d = m.open();
        clickAction(*d, "Aボタン");
        selectKey(*d, "Z");
        d->ui().shiftCheckBox->setChecked(true);
        d->ui().registKeyButton->click();
        QCOMPARE(rows(*d).last(), QStringLiteral("Z ON OFF OFF"));
        // Delete Enter (second row).
        d->ui().registTableView->setCurrentIndex(d->ui().registTableView->model()->index(1, 0));
        d->ui().deleteKeyButton->click();
        // Five defaults, plus Z with Shift, minus Enter.
        QCOMPARE(rows(*d).size(), 5);
        // Every binding of D goes: the game's own key shows, marked, and
        // cannot be deleted.
        clickAction(*d, "Dボタン");
        d->ui().registTableView->setCurrentIndex(d->ui().registTableView->model()->index(0, 0));
        d->ui().deleteKeyButton->click();
        QCOMPARE(rows(*d), QStringList({"V（デフォルト） OFF OFF OFF"}));
        d->ui().registTableView->setCurrentIndex(d->ui().registTableView->model()->index(0, 0));
        d->ui().deleteKeyButton->click();
        QCOMPARE(rows(*d), QStringList({"V（デフォルト） OFF OFF OFF"}));
        QVERIFY(d->keyBindings().at("D").empty());
        d->ui().saveButton->click();

        // Shift adds 0x400 to the key's code: Z is 0x2c, so the new binding is 0x42c and stands
        // last. Enter is gone from second place.
        QCOMPARE(gameList(m, "A"), KeyBindingList({0x2c, 0x39, 0x9c, 0x4c, 0x42c}));
        // Actions that were not touched are written as well, with their default keys.
        QCOMPARE(gameList(m, "ABORT"), KeyBindingList({0x310}));
        QCOMPARE(gameList(m, "SKIP"), KeyBindingList({0x1d, 0x4a, 0x9d}));
        const QByteArray file = m.readFile(m.savePath("key.cfg"));
        QVERIFY(file.contains("A=\"0x2c,0x39,0x9c,0x4c,0x42c\"\r\n"));
        // An emptied list: the game finds no list and keeps its own keys, and
        // the tool shows those again as the defaults.
        QVERIFY(file.contains("D=\"\"\r\n"));
        QCOMPARE(gameValue(file, "keyboard", "D", "<none>"), std::string("<none>"));
        // A second dialog reads the file just saved, so what follows depends on "key.cfg" and not
        // on the first dialog's state.
        auto again = m.open();
        clickAction(*again, "Dボタン");
        QCOMPARE(rows(*again), QStringList({"V（デフォルト） OFF OFF OFF"}));
        // A key registered to an emptied list replaces the defaults.
        selectKey(*again, "B");
        again->ui().registKeyButton->click();
        QCOMPARE(rows(*again), QStringList({"B OFF OFF OFF"}));
        clickAction(*again, "Aボタン");
        // The saved list for A comes back with five rows, not mixed with the defaults, or Enter
        // would be a sixth.
        QCOMPARE(rows(*again).size(), 5);
    }

    void gameWrittenListsAndForeignKeys() {
        ToolMachine m;
        // The lists stand here without quotes, and [keyboard] also holds entries that saving must
        // leave alone, such as "repeatStart".
        const QByteArray original =
            "[keyboard]\r\nCAMP=0x112\r\nQUICKSAVE=0x51f\r\nUPKEY=0xc8,0x48\r\nrepeatStart=400\r\n[mouse]\r\nhideTime="
            "3\r\n";
        m.writeFile(m.savePath("key.cfg"), original);
        auto d = m.open();
        QCOMPARE(d->keyBindings().at("UPKEY"), KeyBindingList({0xc8, 0x48}));
        d->ui().saveButton->click();
        const QByteArray saved = m.readFile(m.savePath("key.cfg"));
        // These lines must come back byte for byte; "CAMP" does not even gain quotes.
        for (const char* line :
             {"CAMP=0x112\r\n", "QUICKSAVE=0x51f\r\n", "repeatStart=400\r\n", "[mouse]\r\nhideTime=3\r\n"}) {
            QVERIFY2(saved.contains(line), line);
        }
        // UPKEY is a list the tool manages, so it is written in the tool's quoted form, with the
        // same codes.
        QVERIFY(saved.contains("UPKEY=\"0xc8,0x48\"\r\n"));
    }

    // The default button brings back what "key.cfg" holds, dropping unsaved edits.
    void defaultButtonReloadsBindings() {
        ToolMachine m;
        m.writeFile(m.savePath("key.cfg"), "[keyboard]\r\nD=0x2f,0x30\r\n");
        auto d = m.open();
        clickAction(*d, "Dボタン");
        d->ui().registTableView->setCurrentIndex(d->ui().registTableView->model()->index(0, 0));
        d->ui().deleteKeyButton->click();
        // Deleting the first row removes 0x2f and leaves 0x30, an edit that exists only in memory.
        QCOMPARE(d->keyBindings().at("D"), KeyBindingList({0x30}));
        // The answer must be set up before the click that opens the question.
        answerNextBox(QMessageBox::Yes);
        d->ui().defaultButton->click();
        // Both codes come from the file; the built-in default for D is V alone.
        QCOMPARE(d->keyBindings().at("D"), KeyBindingList({0x2f, 0x30}));
        // The table is empty after the reload, although D has two bindings again.
        QCOMPARE(d->ui().registTableView->model()->rowCount(), 0);
    }
};

static config_test::RegisterTest<KeysTest> registerKeysTest;

#include "keys_test.moc"
