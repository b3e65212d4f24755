// SIGTERM and SIGINT close the tool as its cancel button does, although SDL
// (started by the test program) has handlers of its own for both.
#include <signal.h>

#include <QTest>

#include "ConfigFixture.h"
#include "QuitSignals.h"
#include "TestList.h"

using namespace config_test;

class SignalsTest : public QObject {
    Q_OBJECT

private slots:
    void closesAsCancel_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void closesAsCancel() {
        QFETCH(int, signal);
        ToolMachine m;
        const QByteArray config = "[window]\r\nvsync=0\r\n";
        m.writeFile(m.savePath("config.ini"), config);
        config::QuitSignals quit;
        auto d = m.open();
        QObject::connect(&quit, &config::QuitSignals::received, d.get(), &QDialog::reject);
        d->ui().vsyncCheckBox->setChecked(true);
        QVERIFY(::raise(signal) == 0);
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(m.readFile(m.savePath("config.ini")), config);
        QVERIFY(!QFile::exists(m.savePath("key.cfg")));
    }
};

static config_test::RegisterTest<SignalsTest> registerSignalsTest;

#include "signals_test.moc"
