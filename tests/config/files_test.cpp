// "config.ini" and "key.cfg" as files: one that cannot be read is said and
// never written over, the lines the game cannot read are named and kept, and a
// save writes both files or neither.
#include <QFile>
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"

using namespace config_test;

namespace {

// A text without a line break is returned whole.
QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }

// The patterns need a further dot after the extension, so "config.ini" and "key.cfg" themselves do
// not count, while a name such as "config.ini.tmp" does.
QStringList leftovers(const ToolMachine& m) {
    return QDir(m.saveDir()).entryList({QStringLiteral("*.ini.*"), QStringLiteral("*.cfg.*")}, QDir::Files);
}

}  // namespace

// An answer has to be queued before the step that opens its box: open() and click() return only
// once the box is closed, so a call placed after them would come too late.
class FilesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test of the same name without "_data" and runs that test once
    // for each row.
    void unreadableFileIsNeverWrittenOver_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read permission") << "permission";
        QTest::newRow("link to itself") << "loop";
    }

    void unreadableFileIsNeverWrittenOver() {
        QFETCH(QString, kind);
        ToolMachine m;
        const QString path = m.savePath("config.ini");
        const QByteArray original = "# mine\r\n[window]\r\nwidth=1600\r\n[other]\r\nx=1\r\n";
        if (kind == QLatin1String("permission")) {
            m.writeFile(path, original);
            // The file stays writable on purpose: a tool that skipped the read error could
            // overwrite it, and the byte compare at the end would show that.
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            // Permission bits do not hold back a superuser, for whom the case cannot be set up.
            if (QFileInfo(path).isReadable()) QSKIP("this user reads every file");
        } else {
            QDir().mkpath(m.saveDir());
            // The relative target is resolved from the link's own folder, so "config.ini" leads
            // back to itself and opening it fails whoever runs the test. The folder is made first
            // because no file is written here.
            QVERIFY(QFile::link(QStringLiteral("config.ini"), path));
        }
        SeenBox atStart, atSave;
        answerNextBox(QMessageBox::Ok, &atStart);
        auto d = m.open();
        QVERIFY(atStart.shown);
        QCOMPARE(atStart.title, QStringLiteral("読み込みエラー"));
        QVERIFY2(atStart.text.startsWith(QStringLiteral("config.ini を読み込めません。")), qPrintable(atStart.text));
        // Gives the save a change to write, so the refusal below is not just a save with nothing
        // to do.
        d->ui().logCheckBox->setChecked(true);
        answerNextBox(QMessageBox::Ok, &atSave);
        d->ui().saveButton->click();
        QVERIFY(atSave.shown);
        QVERIFY2(atSave.text.startsWith(QStringLiteral("config.ini を読み込めないため、上書きしません。")),
                 qPrintable(atSave.text));
        QVERIFY(d->isVisible());
        // The refusal covers the pair: key.cfg could have been written, but is held back along
        // with config.ini.
        QVERIFY(!QFile::exists(m.savePath("key.cfg")));
        if (kind == QLatin1String("permission")) {
            // Read permission has to come back before the test itself can compare the contents.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(m.readFile(path), original);
        } else {
            // symLinkTarget() gives an absolute path, so the link to itself reports its own path.
            // Had a regular file replaced it, the result would be empty.
            QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(path).absoluteFilePath());
        }
        QVERIFY(leftovers(m).isEmpty());
    }

    // key.cfg cannot be written: config.ini is not written either, and the
    // box says so.
    void saveWritesBothOrNeither() {
        ToolMachine m;
        const QByteArray config = "[window]\r\nvsync=0\r\n";
        m.writeFile(m.savePath("config.ini"), config);
        auto d = m.open();
        // A folder with something in it blocks the name key.cfg: it can neither be opened as a
        // file nor replaced by one. It is made after open(), so that loading is not disturbed.
        QDir().mkpath(m.savePath("key.cfg") + "/inside");
        d->ui().vsyncCheckBox->setChecked(true);
        SeenBox seen;
        answerNextBox(QMessageBox::Ok, &seen);
        d->ui().saveButton->click();
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.startsWith(QStringLiteral("key.cfg を")), qPrintable(seen.text));
        QVERIFY(seen.text.contains(QStringLiteral("どちらのファイルも保存していません。")));
        QVERIFY(d->isVisible());
        QCOMPARE(m.readFile(m.savePath("config.ini")), config);
        QVERIFY(leftovers(m).isEmpty());
        // Leaving by cancel after the failed save must not write the pending vsync change either.
        d->ui().cancelButton->click();
        QCOMPARE(m.readFile(m.savePath("config.ini")), config);
    }

    void saveKeepsPermissionsAndLeavesNoTemporaryFile() {
        ToolMachine m;
        m.writeFile(m.savePath("config.ini"), "[window]\r\nvsync=0\r\n");
        // Group read without group write or access for others is unlikely to be what a newly
        // created file gets by itself, so a save that replaces the file has to carry the mode
        // over.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QFile::setPermissions(m.savePath("config.ini"), mode);
        auto d = m.open();
        d->ui().saveButton->click();
        QVERIFY(!d->isVisible());
        const QFileDevice::Permissions kept = QFileInfo(m.savePath("config.ini")).permissions();
        // Qt also reports the rights of the current user, in the bits 0x0700. They were not part
        // of what was set, so they are masked out before the compare.
        QCOMPARE(kept & ~QFileDevice::Permissions(0x0700), QFileDevice::Permissions(mode));
        QVERIFY(QFile::exists(m.savePath("key.cfg")));
        QVERIFY(leftovers(m).isEmpty());
    }

    void damagedFilesAreNamedAndKept_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("kept");  // the unreadable part, kept byte for byte
        // The length is given because the bytes hold NULs, at which a plain C string would end.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x05\0", 20);
        QTest::newRow("binary garbage") << "config.ini" << png << "config.ini の 1 行目以降は読めません" << png;
        const QByteArray longLine = QByteArray(8 * 1024 * 1024, 'x') + "\r\nheight=900\r\n";
        QTest::newRow("8 MB line") << "config.ini" << QByteArray("[window]\r\nwidth=1600\r\n") + longLine
                                   << "config.ini の 3 行目以降は読めません" << longLine;
        const QByteArray headerless = "width=1600\r\nheight=900\r\n";
        QTest::newRow("no section header")
            << "config.ini" << headerless << "config.ini の 1 行目以降は読めません" << headerless;
        QTest::newRow("keys before the first header")
            << "config.ini" << QByteArray("width=1600\r\nheight=900\r\n[log]\r\nmain=1\r\n")
            << "config.ini の 1～2 行目は読めません" << QByteArray("width=1600\r\nheight=900\r\n");
        const QByteArray bom = "\xEF\xBB\xBF[window]\r\nwidth=1600\r\n";
        QTest::newRow("UTF-8 with BOM") << "config.ini" << bom << "config.ini の 1 行目以降は読めません" << bom;
        const QByteArray nul("\0junk\r\nwidth=1024\r\n", 19);
        QTest::newRow("NUL byte") << "config.ini" << QByteArray("[window]\r\nwidth=1600\r\n") + nul
                                  << "config.ini の 3 行目以降は読めません" << nul;
        const QByteArray open = "D=\"0x2f\r\nB=0x2d\r\n[joypad]\r\nA=2\r\n";
        QTest::newRow("unclosed quote") << "key.cfg" << QByteArray("[keyboard]\r\nC=0x2e\r\n") + open
                                        << "key.cfg の 3 行目以降は読めません" << open;
    }

    void damagedFilesAreNamedAndKept() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QByteArray, kept);
        ToolMachine m;
        const QString path = m.saveDir() + QLatin1Char('/') + file;
        m.writeFile(path, bytes);
        SeenBox seen;
        answerNextBox(QMessageBox::Ok, &seen);
        auto d = m.open();
        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(firstLine(seen.text), message);
        // Shown is what the game reads: "width" only where it stands before
        // the damage under its header.
        const bool widthRead = bytes.startsWith("[window]\r\nwidth=1600");
        // 1280 is the default width. The long line and the NUL row show 1600, while the other rows
        // show 1280; for the key.cfg row that is because no config.ini exists.
        QCOMPARE(d->ui().winWidthEdit->text(), widthRead ? QStringLiteral("1600") : QStringLiteral("1280"));
        d->ui().saveButton->click();
        QVERIFY(!d->isVisible());
        const QByteArray saved = m.readFile(path);
        QVERIFY(saved.contains(kept));
        if (file == QLatin1String("key.cfg")) {
            // Cuts the damaged part off by its length, which takes it to stand last in the saved
            // file. What comes before it must still give the key its old value.
            QCOMPARE(gameValue(saved.left(saved.size() - kept.size()), "keyboard", "C"), std::string("0x2e"));
        } else {
            // Here the whole file is read, damage included, so the tool's keys have to stand where
            // the unreadable part does not hide them.
            QCOMPARE(gameValue(saved, "window", "width"), std::string(widthRead ? "1600" : "1280"));
        }
        // Opened again, the same line is named once more.
        SeenBox again;
        answerNextBox(QMessageBox::Ok, &again);
        auto reopened = m.open();
        QVERIFY(again.shown);
        // Only the ending is compared, since the line number can change when the save adds lines
        // ahead of the kept part.
        QVERIFY(firstLine(again.text).endsWith(QStringLiteral("は読めません")));
    }
};

static config_test::RegisterTest<FilesTest> registerFilesTest;

#include "files_test.moc"
