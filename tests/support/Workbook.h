#pragma once

#include <QJsonObject>
#include <QString>

namespace vantorel::test {

// An .xlsx file read back by openpyxl (tests/support/read_xlsx.py): "sheets",
// "freeze", "widths" and "rows", each cell {type, value, bold, fill, font} with
// openpyxl's type letter ("s" text, "n" number) and ARGB colours. Throws
// std::runtime_error when the reader fails.
QJsonObject readWorkbook(const QString& path);

} // namespace vantorel::test
