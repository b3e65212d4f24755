// The folder group: where the state lies, opening folders, and deleting the
// system data or the saves.
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"
#include "platform/OpenUrl.h"

using namespace config_test;

namespace {

// recordUrl is a plain function without state of its own, so the addresses it receives are
// gathered here. A test that uses the list has to clear it first.
std::vector<std::string> g_opened;

bool recordUrl(const std::string& url) {
    g_opened.push_back(url);
    return true;
}

// Three names match save_*.dat and three do not. Clearing the saves leaves the second three;
// clearing the system data takes only config.ini and sys.dat, so key.cfg survives both.
const char* const kAllFiles[] = {"save_01.dat", "save_quick.dat", "save_auto.dat", "key.cfg", "config.ini", "sys.dat"};

// Called after open() in these tests: a config.ini holding just "x" has no section header, and
// loading it would bring up the warning about unreadable lines.
void fillSaveFolder(const ToolMachine& m) {
    for (const char* f : kAllFiles) m.writeFile(m.savePath(f), "x");
}

// Folders are listed too, so one left behind would show. The sort minds case and puts capitals
// first, and the expected lists have to be written in that order.
QStringList left(const ToolMachine& m) {
    QStringList names = QDir(m.saveDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

}  // namespace

class FoldersTest : public QObject {
    Q_OBJECT

private slots:
    void programFolderByDefault() {
        ToolMachine m;
        auto d = m.open();
        QCOMPARE(d->ui().saveFolderEdit->text(), QDir(m.context.programFolder + "/savedata").absolutePath());
        QCOMPARE(d->ui().captureFolderEdit->text(), QDir(m.context.programFolder + "/capture").absolutePath());
        // The test machine makes only the program and documents folders, so these two exist
        // because opening the dialog created them.
        QVERIFY(QFileInfo(d->ui().saveFolderEdit->text()).isDir());
        QVERIFY(QFileInfo(d->ui().captureFolderEdit->text()).isDir());
    }

    void userFolderFromEnvIni() {
        ToolMachine m;
        // Has to be in place before open(), where the folders are settled. With directory=1 both
        // move below the documents folder, into "My Games" and a folder with the class name, here
        // "mireva".
        m.writeFile(m.context.programFolder + "/env.ini", "[user]\r\ndirectory=1\r\n");
        auto d = m.open();
        const QString base = m.context.documentsFolder + "/My Games/mireva";
        QCOMPARE(d->ui().saveFolderEdit->text(), QDir(base + "/savedata").absolutePath());
        QCOMPARE(d->ui().captureFolderEdit->text(), QDir(base + "/capture").absolutePath());
        QVERIFY(QFileInfo(base + "/savedata").isDir());
        QVERIFY(QFileInfo(base + "/capture").isDir());
    }

    void openFoldersWithTheDesktop() {
        ToolMachine m;
        auto d = m.open();
        g_opened.clear();
        // Takes the place of the desktop, so the clicks open no real window. The opener is shared
        // by the whole process and is put back right after them.
        platform::setUrlOpener(&recordUrl);
        d->ui().saveFolderButton->click();
        d->ui().captureFolderButton->click();
        platform::setUrlOpener(nullptr);
        QCOMPARE(g_opened.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(g_opened[0]), QUrl::fromLocalFile(d->saveDir()).toString());
        QVERIFY(QString::fromStdString(g_opened[1]).endsWith("/program/capture"));
    }

    void clearSaves() {
        ToolMachine m;
        auto d = m.open();
        fillSaveFolder(m);
        SeenBox ask, done;
        // The first round answers "No" and must leave all six files; the second answers "Yes" and
        // meets a further box that reports the result.
        answerNextBox(QMessageBox::No, &ask);
        d->ui().clearSaveButton->click();
        QCOMPARE(ask.title, QStringLiteral("セーブデータクリア"));
        QCOMPARE(ask.text, d->saveDir() + QStringLiteral("/save_*.datを削除します。\nよろしいですか？"));
        QCOMPARE(left(m).size(), 6);
        // Answers are used in the order they are given: "Yes" goes to the question, "Ok" to the
        // report after it.
        answerNextBox(QMessageBox::Yes);
        answerNextBox(QMessageBox::Ok, &done);
        d->ui().clearSaveButton->click();
        QCOMPARE(done.title, QStringLiteral("削除完了"));
        QCOMPARE(done.text, QStringLiteral("セーブデータを削除しました"));
        QCOMPARE(left(m), QStringList({"config.ini", "key.cfg", "sys.dat"}));
    }

    void clearSystemThenSave() {
        ToolMachine m;
        auto d = m.open();
        fillSaveFolder(m);
        SeenBox ask, done;
        answerNextBox(QMessageBox::Yes, &ask);
        answerNextBox(QMessageBox::Ok, &done);
        d->ui().clearSystemButton->click();
        QCOMPARE(ask.title, QStringLiteral("システムデータクリア"));
        QVERIFY(ask.text.contains("/config.ini,sys.dat"));
        QCOMPARE(done.text, QStringLiteral("システムデータを削除しました"));
        QCOMPARE(left(m), QStringList({"key.cfg", "save_01.dat", "save_auto.dat", "save_quick.dat"}));
        // The dialog still holds its values after the deletion, so a save creates config.ini anew
        // with the default width of 1280.
        d->ui().saveButton->click();
        QCOMPARE(gameValue(m.readFile(m.savePath("config.ini")), "window", "width"), std::string("1280"));
    }

    // Only names as the game writes them: the match is exact, case included.
    void clearSavesMatchesNamesExactly() {
        ToolMachine m;
        auto d = m.open();
        // Only the first name may go. QDir's name filters ignore case unless told otherwise, so a
        // bare "save_*.dat" filter would also take the three that differ in case.
        for (const char* f : {"save_01.dat", "SAVE_UP.dat", "Save_02.dat", "save_03.DAT", "save_04.dat.bak"}) {
            m.writeFile(m.savePath(f), "x");
        }
        SeenBox ask;
        answerNextBox(QMessageBox::Yes, &ask);
        answerNextBox(QMessageBox::Ok);
        d->ui().clearSaveButton->click();
        // The buttons are "Yes" and then "No", so pressing Return without reading deletes nothing.
        // value(1) gives an empty text if there are fewer than two.
        QCOMPARE(ask.defaultButton, ask.buttons.value(1));  // "No"
        QCOMPARE(left(m), QStringList({"SAVE_UP.dat", "Save_02.dat", "save_03.DAT", "save_04.dat.bak"}));
    }

    // A save folder that is a link out of the state folder: nothing is asked
    // or deleted there, and the box says why.
    void linkedSaveFolderOutsideIsLeftAlone_data() {
        QTest::addColumn<bool>("saves");
        QTest::newRow("saves") << true;
        QTest::newRow("system data") << false;
    }

    void linkedSaveFolderOutsideIsLeftAlone() {
        QFETCH(bool, saves);
        ToolMachine m;
        // Still inside the temporary folder, but next to the program folder and not below it,
        // which is what makes the link lead outside.
        const QString elsewhere = m.dir.path() + "/elsewhere";
        QDir().mkpath(elsewhere);
        QVERIFY(QFile::link(elsewhere, m.saveDir()));
        // The dialog opens after this, so the files need contents that load without a warning: a
        // comment line is readable in an ini file, a bare "x" is not.
        for (const char* f : kAllFiles) m.writeFile(elsewhere + "/" + f, "# x\r\n");
        auto d = m.open();
        SeenBox seen;
        answerNextBox(QMessageBox::Ok, &seen);
        (saves ? d->ui().clearSaveButton : d->ui().clearSystemButton)->click();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("削除できません"));
        QVERIFY2(seen.text.contains(QStringLiteral("ゲームのフォルダの外へのリンク")), qPrintable(seen.text));
        // Counted in the target folder itself, since the link would be the way by which files
        // there get lost.
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files).size(), 6);
        forgetAnswers();
    }

    // A link inside the state folder is followed as any folder would be.
    void linkedSaveFolderInsideIsCleared() {
        ToolMachine m;
        // The same setup as above except that the target lies below the program folder, which
        // alone turns the refusal into a normal deletion.
        const QString inside = m.context.programFolder + "/realsave";
        QDir().mkpath(inside);
        QVERIFY(QFile::link(inside, m.saveDir()));
        m.writeFile(inside + "/save_01.dat", "x");
        auto d = m.open();
        SeenBox done;
        answerNextBox(QMessageBox::Yes);
        answerNextBox(QMessageBox::Ok, &done);
        d->ui().clearSaveButton->click();
        QCOMPARE(done.title, QStringLiteral("削除完了"));
        // Checked by the real path, so the link was followed and not merely removed.
        QVERIFY(!QFile::exists(inside + "/save_01.dat"));
    }

    // A file that stays is named, and no "削除完了" is shown.
    void failedDeletionIsNamed() {
        ToolMachine m;
        auto d = m.open();
        m.writeFile(m.savePath("sys.dat/inside"), "x");  // a folder cannot be deleted as a file
        // An ordinary file next to the one that cannot go: it has to be deleted all the same, so
        // one failure does not keep the other file from being cleared.
        m.writeFile(m.savePath("config.ini"), "x");
        SeenBox done;
        answerNextBox(QMessageBox::Yes);
        answerNextBox(QMessageBox::Ok, &done);
        d->ui().clearSystemButton->click();
        QVERIFY(done.title != QStringLiteral("削除完了"));
        QVERIFY(done.text.contains("sys.dat"));
        QVERIFY(!QFile::exists(m.savePath("config.ini")));
    }
};

static config_test::RegisterTest<FoldersTest> registerFoldersTest;

#include "folders_test.moc"
