// Paths at the edge between the window (Unicode) and the core: the core's
// paths are file-system bytes, so any file the file manager shows can be
// converted.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace dedevuru::gui {

// On Windows the core's paths are UTF-8 (it calls the wide-character API
// with them); elsewhere they are the local 8-bit file-name encoding.
#ifdef Q_OS_WIN
inline std::string ToFsBytes(const QString& s) { return s.toStdString(); }
inline QString FromFsBytes(const std::string& s) { return QString::fromStdString(s); }
#else
inline std::string ToFsBytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
inline QString FromFsBytes(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
#endif

}  // namespace dedevuru::gui
