#pragma once

#include "common/ProgramFolder.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class LogWindow;
}

namespace vantorel {

// "기록": the log of a day (today's, or an earlier one kept), filtered by
// level, category and a text, following the newest day's lines while it is
// open (into the next day after midnight);
// copies the selection (or every line shown), opens the log's folder, and
// writes the diagnostics bundle.
class LogWindow : public QWidget {
    Q_OBJECT
public:
    explicit LogWindow(ProgramFolder folder, QWidget* parent = nullptr);
    ~LogWindow() override;

    // The one 기록 window of the program, made at the first call, brought forward.
    static LogWindow* showFor(const ProgramFolder& folder);

private:
    void loadDays();
    void loadDay();
    void refilter();
    bool passes(const QString& line) const;
    void appendLine(const QString& line);
    void copySelection();
    void openFolder();
    void writeDiagnosticsBundle();
    void updateCount();

    std::unique_ptr<Ui::LogWindow> m_ui;
    ProgramFolder m_folder;
    QString m_logFolder;
    // The day's lines as read, and the categories they name.
    QStringList m_lines;
    int m_shown = 0;
    // Typing in the search box starts this; the view is filtered once it ends.
    QTimer m_searchPause;
};

} // namespace vantorel
