// The instance locks between two real processes: the game does not start
// while the tool is open, the tool does not start while the game runs, and a
// second tool does not start beside the first.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/InstanceLock.h"

namespace {

const QString kGameDir = QStringLiteral(MIREVA_GAME_DIR);
constexpr int kWaitMs = 60000;

// Waits until the lock of that name is held by someone.
bool waitForLock(const std::string& name, QProcess& holder) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        if (platform::InstanceLock::exists(name)) return true;
        if (holder.state() == QProcess::NotRunning) return false;
        QTest::qWait(50);
    }
    return false;
}

}  // namespace

class LockProcessTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_env;

    // A copy of the program in a folder of its own, so that its settings and
    // logs stay in the test's folder; the game's content files are linked in.
    QString install(const QString& program, bool withContent) {
        const QString folder = m_root.path() + QLatin1Char('/') + program;
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + program;
        if (!QFile::exists(target)) QFile::copy(kGameDir + QLatin1Char('/') + program, target);
        if (withContent) {
            for (const QString& pack : QDir(kGameDir).entryList({QStringLiteral("*.pck")}, QDir::Files)) {
                QFile::link(kGameDir + QLatin1Char('/') + pack, folder + QLatin1Char('/') + pack);
            }
        }
        return target;
    }

    void start(QProcess& p, const QString& program) {
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, QStringList());
        QVERIFY(p.waitForStarted());
    }

    // Runs a program that must refuse to start: its exit code and what it said.
    QString refusal(const QString& program) {
        QProcess p;
        start(p, program);
        if (!p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("<still running>");
        }
        return QStringLiteral("%1 %2")
            .arg(p.exitCode() != 0 ? "refused" : "ran")
            .arg(QString::fromUtf8(p.readAllStandardError()));
    }

    static void stop(QProcess& p) {
        p.kill();
        p.waitForFinished();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // Both programs and this test look for the locks in the test's folder.
        const QString runtime = m_root.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("HOME"), m_root.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void gameRefusesWhileTheToolIsOpen() {
        QProcess tool;
        m_env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
        start(tool, install(QStringLiteral("mireva-config"), false));
        QVERIFY(waitForLock("mirevaConfig", tool));

        const QString game = refusal(install(QStringLiteral("mireva"), true));
        QVERIFY2(
            game.startsWith("refused") && game.contains(QStringLiteral("コンフィグツールが起動しているため終了します")),
            qPrintable(game));
        const QString second = refusal(install(QStringLiteral("mireva-config"), false));
        QVERIFY2(
            second.startsWith("refused") && second.contains(QStringLiteral("コンフィグツールは既に起動しています")),
            qPrintable(second));
        stop(tool);
        QVERIFY(!platform::InstanceLock::exists("mirevaConfig"));
    }

    void toolRefusesWhileTheGameRuns() {
        QProcess game;
        m_env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("offscreen"));
        start(game, install(QStringLiteral("mireva"), true));
        QVERIFY2(waitForLock("mireva", game), game.readAllStandardError().constData());
        const QString tool = refusal(install(QStringLiteral("mireva-config"), false));
        QVERIFY2(tool.startsWith("refused") && tool.contains(QStringLiteral("ゲームが起動しているため終了します")),
                 qPrintable(tool));
        QVERIFY(!platform::InstanceLock::exists("mirevaConfig"));
        stop(game);
    }
};

QTEST_GUILESS_MAIN(LockProcessTest)

#include "lock_process.moc"
