#pragma once

#include "common/ProgramFolder.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class LogWindow;
}

namespace vantorel {

// "기록": the log of a day (today's, or an earlier one kept), filtered by
// level, category and a text, following today's new lines while it is open;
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
};

} // namespace vantorel
