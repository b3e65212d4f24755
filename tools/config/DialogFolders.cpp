// The folder group of the general tab: where the state lies (as "env.ini"
// tells both programs), opening the save and capture folders, and deleting
// the system data or every save.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

#include "Dialog.h"
#include "DialogUi.h"
#include "IniFile.h"
#include "platform/OpenUrl.h"

namespace config {
namespace {

const char* const kSystemFiles[] = {"config.ini", "sys.dat"};
const QString kSavePattern = QStringLiteral("save_*.dat");

bool askToDelete(const QString& title, const QString& what) {
    QMessageBox box(QMessageBox::Warning, title, QStringLiteral("%1を削除します。\nよろしいですか？").arg(what),
                    QMessageBox::Yes | QMessageBox::No);
    // Return alone never deletes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// "削除完了" only when every file went; otherwise the files that stayed.
void reportDeletion(const QStringList& failed, const QString& done) {
    if (failed.isEmpty()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("削除完了"), done, QMessageBox::Ok);
        box.exec();
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("削除エラー"),
                    QStringLiteral("次のファイルを削除できませんでした。\n%1").arg(failed.join(QLatin1Char('\n'))),
                    QMessageBox::Ok);
    box.exec();
}

}  // namespace

void Dialog::setUpFolders() {
    IniFile env;
    env.load(m_context.programFolder + QStringLiteral("/env.ini"));
    m_userDirectory = env.intValue("user", "directory", 0);
    // Without a documents folder the state stays beside the program.
    if (m_userDirectory != 0 && !m_context.documentsFolder.isEmpty()) {
        m_baseDir = m_context.documentsFolder + QStringLiteral("/My Games/") + m_context.className;
        QDir().mkpath(m_baseDir);
    } else {
        m_baseDir = m_context.programFolder;
    }
    m_saveDir = QDir(m_baseDir + QStringLiteral("/savedata")).absolutePath();
    const QString capture = QDir(m_baseDir + QStringLiteral("/capture")).absolutePath();
    QDir().mkpath(capture);
    QDir().mkpath(m_saveDir);
    m_ui->captureFolderEdit->setText(capture);
    m_ui->saveFolderEdit->setText(m_saveDir);
}

void Dialog::openFolder(const QString& path) {
    platform::openUrl(QUrl::fromLocalFile(QDir(path).absolutePath()).toString(QUrl::FullyEncoded).toStdString());
}

void Dialog::saveFolderButtonClick() { openFolder(m_saveDir); }

void Dialog::captureFolderButtonClick() { openFolder(m_baseDir + QStringLiteral("/capture")); }

QString Dialog::clearableSaveFolder() const {
    const QString folder = m_ui->saveFolderEdit->text();
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QString base = QFileInfo(m_baseDir).canonicalFilePath();
    if (real.isEmpty() || real == base || real.startsWith(base + QLatin1Char('/'))) return folder;
    report(QMessageBox::Warning, QStringLiteral("削除できません"),
           QStringLiteral(
               "セーブフォルダはゲームのフォルダの外へのリンクです。\n%1\n→ %2\nリンク先のファイルは削除しません。")
               .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(real)));
    return {};
}

void Dialog::clearSystemButtonClick() {
    const QString folder = clearableSaveFolder();
    if (folder.isEmpty()) return;
    if (!askToDelete(QStringLiteral("システムデータクリア"), folder + QStringLiteral("/config.ini,sys.dat"))) return;
    QDir dir(folder);
    QStringList failed;
    for (const char* name : kSystemFiles) {
        const QString file = QString::fromLatin1(name);
        if (dir.exists(file) && !dir.remove(file)) failed << QDir::toNativeSeparators(dir.filePath(file));
    }
    reportDeletion(failed, QStringLiteral("システムデータを削除しました"));
}

void Dialog::clearSaveButtonClick() {
    const QString folder = clearableSaveFolder();
    if (folder.isEmpty()) return;
    if (!askToDelete(QStringLiteral("セーブデータクリア"), folder + QLatin1Char('/') + kSavePattern)) return;
    QDir dir(folder);
    QStringList failed;
    // The names as the game writes them: "SAVE_UP.dat" is not a save. A link
    // among them is removed itself; what it points to stays.
    const QDir::Filters filter = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;
    for (const QString& file : dir.entryList({kSavePattern}, filter)) {
        if (!dir.remove(file)) failed << QDir::toNativeSeparators(dir.filePath(file));
    }
    reportDeletion(failed, QStringLiteral("セーブデータを削除しました"));
}

}  // namespace config
