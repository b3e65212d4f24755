// Reading and writing "config.ini" and "key.cfg" as a whole: a file that
// cannot be read is never written over, the lines the game cannot read stay as
// they are, and a save writes both files or says plainly which one it wrote.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialog.h"

namespace config {
namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// "3 行目以降", "2 行目", "1～4 行目", joined with "と".
QString linesText(const std::vector<IniFile::LineRange>& ranges) {
    // Each range takes one of three forms, and lastLine == 0 marks a range that runs to the end of
    // the file. Ranges {2, 2} and {5, 0} give "2 行目と5 行目以降".
    QStringList parts;
    for (const IniFile::LineRange& r : ranges) {
        if (r.lastLine == 0) parts << QStringLiteral("%1 行目以降").arg(r.firstLine);
        else if (r.lastLine == r.firstLine) parts << QStringLiteral("%1 行目").arg(r.firstLine);
        else parts << QStringLiteral("%1～%2 行目").arg(r.firstLine).arg(r.lastLine);
    }
    return parts.join(QStringLiteral("と"));
}

}  // namespace

IniFile::ReadState Dialog::readSettings(IniFile& ini, const QString& path) {
    const IniFile::ReadState state = ini.load(path);
    // A path is reported at most once per dialog: insert() says whether it is new. Both
    // loadJoypadConfig and loadSensitivity read "key.cfg", so without this the same message would
    // appear twice. The state is returned either way.
    if (!m_reportedFiles.insert(path).second) return state;
    if (state == IniFile::ReadState::Unreadable) {
        report(QMessageBox::Warning, QStringLiteral("読み込みエラー"),
               QStringLiteral("%1 を読み込めません。%2\n%3\nこのファイルの設定は表示されず、保存もしません。")
                   .arg(fileName(path), ini.failure(), QDir::toNativeSeparators(path)));
        return state;
    }
    const std::vector<IniFile::LineRange> lines = ini.unreadableLines();
    if (!lines.empty()) {
        report(QMessageBox::Warning, QStringLiteral("読み込みエラー"),
               QStringLiteral("%1 の %2は読めません\n読めない部分は書き換えずに残します。")
                   .arg(fileName(path), linesText(lines)));
    }
    return state;
}

// Both files are loaded afresh before either is changed, so one unreadable file stops the whole
// save while nothing has been touched. The controls are then written into the loaded contents.
bool Dialog::writeSettings() {
    IniFile files[2];
    const QString paths[2] = {configPath(), keyConfigPath()};
    for (int i = 0; i < 2; ++i) {
        if (files[i].load(paths[i]) != IniFile::ReadState::Unreadable) continue;
        report(QMessageBox::Critical, QStringLiteral("保存エラー"),
               QStringLiteral("%1 を読み込めないため、上書きしません。%2\n%3\nどちらのファイルも保存していません。")
                   .arg(fileName(paths[i]), files[i].failure(), QDir::toNativeSeparators(paths[i])));
        return false;
    }
    saveConfig(files[0]);
    saveKeyConfig(files[1]);
    QString written[2];
    QString error;
    // Removes the new files that have not yet taken their place, reports file i with the last
    // error, and returns false so that callers can return its result directly.
    auto failed = [&](int i, const QString& saved) {
        for (const QString& w : written) {
            if (!w.isEmpty()) QFile::remove(w);
        }
        report(QMessageBox::Critical, QStringLiteral("保存エラー"),
               QStringLiteral("%1 を保存できませんでした。%2\n%3\n%4")
                   .arg(fileName(paths[i]), error, QDir::toNativeSeparators(paths[i]), saved));
        return false;
    };
    const QString nothingSaved = QStringLiteral("どちらのファイルも保存していません。");
    // Both new files are written in full before the first replace. A full disk therefore shows up
    // while both old files are still intact.
    for (int i = 0; i < 2; ++i) {
        written[i] = files[i].writeBeside(paths[i], &error);
        if (written[i].isEmpty()) return failed(i, nothingSaved);
    }
    if (!IniFile::replace(written[0], paths[0], &error)) {
        written[0].clear();
        return failed(0, nothingSaved);
    }
    // The first file is now in place, so its name leaves the clean-up list. From here a failure
    // can no longer mean that nothing was saved, and the message for the second file says so.
    written[0].clear();
    if (!IniFile::replace(written[1], paths[1], &error)) {
        written[1].clear();
        return failed(1, QStringLiteral("%1 は保存しました。").arg(fileName(paths[0])));
    }
    return true;
}

}  // namespace config
