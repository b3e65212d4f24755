// The dialog and its message boxes at the font resolution the run was started
// with (QT_FONT_DPI: 96, 120, 144): every label, button, check box, group
// title, tab and combo is at least as wide as its text, the window is 640 x
// 480 or just as large as its texts need, and the boxes speak Japanese.
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "ConfigFixture.h"
#include "TestList.h"

using namespace config_test;

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
        QVERIFY2(dpi > 0, "run with QT_FONT_DPI set");
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), dpi);
    }

    void everyTextFitsOnEveryTab() {
        VirtualPad pad;  // so that the controller combos hold their longest names
        ToolMachine m;
        auto d = m.open();
        settle();
        for (int tab = 0; tab < d->ui().tabWidget->count(); ++tab) {
            d->ui().tabWidget->setCurrentIndex(tab);
            settle();
            const QStringList cut = cutTexts(d.get());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
        const QSize need = d->layout()->totalMinimumSize();
        QCOMPARE(d->width(), std::max(640, need.width()));
        QCOMPARE(d->height(), std::max(480, need.height()));
        QCOMPARE(d->minimumSize(), d->maximumSize());  // never resized by hand
    }

    // With a 9-point desktop font at 96 DPI nothing needs more room than
    // the window the dialog was drawn for.
    void desktopFontKeepsTheDrawnSize() {
        if (qEnvironmentVariableIntValue("QT_FONT_DPI") != 96) QSKIP("measured at 96 DPI only");
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(9);
        QApplication::setFont(font);
        VirtualPad pad;
        ToolMachine m;
        auto d = m.open();
        settle();
        QApplication::setFont(before);
        QCOMPARE(d->size(), QSize(640, 480));
    }

    void noControllerFits() {
        ToolMachine m;
        auto d = m.open();
        d->ui().tabWidget->setCurrentIndex(2);
        settle();
        const QStringList cut = cutTexts(d.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Standard buttons in Qt's Japanese, the questions that delete answered
    // "いいえ" by Return, and no text cut in any box.
    void messageBoxesInJapanese() {
        ToolMachine m;
        m.writeFile(m.savePath("key.cfg"), "[keyboard]\r\nA=\"0x2c\r\n");
        SeenBox damaged;
        answerNextBox(QMessageBox::Ok, &damaged);
        auto d = m.open();
        SeenBox reset, clearSaves, clearSystem, done;
        answerNextBox(QMessageBox::No, &reset);
        d->ui().defaultButton->click();
        answerNextBox(QMessageBox::No, &clearSaves);
        d->ui().clearSaveButton->click();
        answerNextBox(QMessageBox::Yes, &clearSystem);
        answerNextBox(QMessageBox::Ok, &done);
        d->ui().clearSystemButton->click();
        const QString yes = QStringLiteral("はい(&Y)"), no = QStringLiteral("いいえ(&N)");
        for (const SeenBox* question : {&reset, &clearSaves, &clearSystem}) {
            QVERIFY(question->shown);
            QCOMPARE(question->buttons, QStringList({yes, no}));
            QCOMPARE(question->defaultButton, no);
            QVERIFY2(question->cut.isEmpty(), qPrintable(question->cut.join(QStringLiteral("; "))));
        }
        for (const SeenBox* info : {&damaged, &done}) {
            QVERIFY(info->shown);
            QCOMPARE(info->buttons, QStringList({QStringLiteral("OK")}));
            QVERIFY2(info->cut.isEmpty(), qPrintable(info->cut.join(QStringLiteral("; "))));
        }
        QCOMPARE(damaged.text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("key.cfg の 2 行目以降は読めません"));
    }

    // The reasons a file could not be read or written are Japanese too.
    void reasonsInJapanese() {
        ToolMachine m;
        auto d = m.open();
        QDir().mkpath(m.savePath("config.ini") + "/inside");
        SeenBox seen;
        answerNextBox(QMessageBox::Ok, &seen);
        d->ui().saveButton->click();
        QVERIFY(seen.shown);
        QVERIFY2(seen.text.contains(QStringLiteral("同じ名前のフォルダがあります。")), qPrintable(seen.text));
        QString reason = seen.text.section(QLatin1Char('\n'), 0, 0);
        reason.remove(QStringLiteral("config.ini"));
        QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(reason));
        QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut.join(QStringLiteral("; "))));
    }
};

static config_test::RegisterTest<LayoutTest> registerLayoutTest;

#include "layout_dpi.moc"
