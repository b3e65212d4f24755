/*
 * Looks at the path again after a failed read or write and picks the Japanese sentence for the
 * first cause that fits, ending in a general one when none does.
 */
#include "FileFailure.h"

#include <QDir>
#include <QFileInfo>

namespace config {

QString readFailure(const QString& path) {
    const QFileInfo info(path);
    // exists() follows the link, so a link whose target is gone is a link that does not exist.
    if (info.isSymLink() && !info.exists()) return QStringLiteral("リンク先のファイルがありません。");
    if (info.isDir()) return QStringLiteral("同じ名前のフォルダがあります。");
    if (!info.isReadable()) return QStringLiteral("読み取りの許可がありません。");
    return QStringLiteral("ファイルを読み込めません。");
}

QString writeFailure(const QString& path, QFileDevice::FileError error) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) return QStringLiteral("保存先のフォルダがありません。");
    if (info.isDir()) return QStringLiteral("同じ名前のフォルダがあります。");
    if (!folder.isWritable() || (info.exists() && !info.isWritable())) {
        return QStringLiteral("書き込みの許可がありません。");
    }
    if (error == QFileDevice::ResourceError) return QStringLiteral("ディスクの空きが足りません。");
    return QStringLiteral("ファイルに書き込めません。");
}

}  // namespace config
