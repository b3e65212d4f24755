#pragma once
// Why a file could not be read or written, said in the user's words rather
// than the system's English.
#include <QFileDevice>
#include <QString>

namespace config {

QString readFailure(const QString& path);
QString writeFailure(const QString& path, QFileDevice::FileError error);

}  // namespace config
