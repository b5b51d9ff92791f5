#pragma once

class QCoreApplication;

namespace vantorel {

// Makes what Qt itself draws Korean, as on a member's Korean desktop: dates,
// weekdays and numbers in the Korean locale, and Qt's own texts (standard
// buttons, a text field's context menu, the calendar, the file dialogs) from
// Qt's Korean translation. Without the translation file those texts stay as Qt
// has them. Returns whether the translation was installed.
bool useKoreanForQt(QCoreApplication& app);

} // namespace vantorel
