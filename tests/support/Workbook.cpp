#include "support/Workbook.h"

#include <QJsonDocument>
#include <QProcess>

#include <stdexcept>

namespace vantorel::test {

QJsonObject readWorkbook(const QString& path) {
    QProcess reader;
    // Debian's own Python, which python3-openpyxl installs into (a python3
    // earlier on PATH, from pyenv say, need not have it).
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VANTOREL_SOURCE_DIR "/tests/support/read_xlsx.py"), path});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0)
        throw std::runtime_error("read_xlsx.py failed: " + reader.readAllStandardError().toStdString());
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace vantorel::test
