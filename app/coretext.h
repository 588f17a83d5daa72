// Text at the edge between the window (Unicode) and the core (bytes).
//  - Settings the core keeps (InFile, OutFile, layer codes, colour) are code
//    page 1252, as the settings file is.
//  - Paths handed to a Convert are file-system bytes, so any file the file
//    manager shows can be converted.
//  - Messages from the core embed those file-system paths in its own code
//    page 1252 texts; a message that is valid UTF-8 is shown as UTF-8 (its
//    own texts are plain ASCII), anything else as code page 1252.
#pragma once

#include <QFile>
#include <QString>
#include <string>

#include "core/text/cp1252.h"

namespace dedevuru::gui {

inline QString FromCp1252(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
inline std::string ToCp1252(const QString& s) { return Utf8ToCp1252(s.toStdString()); }
// On Windows the core's paths are UTF-8 (it calls the wide-character API
// with them); elsewhere they are the local 8-bit file-name encoding.
#ifdef Q_OS_WIN
inline std::string ToFsBytes(const QString& s) { return s.toStdString(); }
inline QString FromFsBytes(const std::string& s) { return QString::fromStdString(s); }
#else
inline std::string ToFsBytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
inline QString FromFsBytes(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
#endif
inline QString FromCoreMessage(const std::string& s) {
    return IsValidUtf8(s) ? QString::fromStdString(s) : FromCp1252(s);
}

}  // namespace dedevuru::gui
