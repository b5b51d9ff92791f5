/*
 * Shows one day's log lines in a filterable view and follows new lines as they are logged. The
 * constructor lists the days found in the log folder. loadDay reads the chosen day's files into
 * m_lines and rebuilds the category list, and refilter rebuilds the view from m_lines through
 * passes, which reads the level, category and search boxes. appendLine takes each line from
 * LogFeed, moves to a new day at midnight, and adds the line to m_lines and, when it passes, to
 * the view. m_shown counts the lines in view for updateCount.
 */
#include "mainwindow/LogWindow.h"
#include "ui_LogWindow.h"

#include "common/Diagnostics.h"
#include "common/Error.h"
#include "common/WindowStyle.h"
#include "log/Log.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

namespace vantorel {

namespace {

// A day's files are read from their last bytes at most: the window opens at
// once whatever the day held.
constexpr qint64 kLargestRead = 8LL * 1024 * 1024;
// The lines held while following: beyond them the earliest go.
constexpr int kHeldLines = 200000;
// A search is applied once the member pauses typing.
constexpr int kSearchPauseMs = 250;

// The last `limit` bytes of the files, in their order; `cut` tells whether
// any earlier ones were left out.
QByteArray readTail(const QStringList& paths, qint64 limit, bool& cut) {
    QByteArray bytes;
    cut = false;
    // Files are taken from the last one back, each prepended. With an 8 MiB limit and files of 3
    // and 6 MiB, all of the 6 and the last 2 MiB of the 3 are kept.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        QFile file(paths[i]);
        // An unreadable file is skipped and does not set `cut`.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const qint64 room = limit - bytes.size();
        if (file.size() > room) {
            cut = true;
            file.seek(file.size() - room);
            bytes.prepend(file.read(room));
            // Once the limit is reached, no earlier file is opened.
            break;
        }
        bytes.prepend(file.read(room));
    }
    if (cut) {
        // From the first whole line.
        const qsizetype end = bytes.indexOf('\n');
        // Bytes read from mid-file begin inside a line; when there is no newline at all, nothing
        // is kept.
        bytes.remove(0, end < 0 ? bytes.size() : end + 1);
    }
    return bytes;
}

// "2026-12-11 09:02:03.123 info vantorel.transfer: text": the level and the
// category, by their place in the line.
QStringView field(const QString& line, int index) {
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        // Each step passes one space. In the example, index 2 is "info" and index 3 is
        // "vantorel.transfer" with its colon dropped; a line with too few spaces gives an empty
        // view.
        from = line.indexOf(u' ', from);
        if (from < 0)
            return {};
        ++from;
    }
    qsizetype to = line.indexOf(u' ', from);
    if (to < 0)
        to = line.size();
    QStringView view = QStringView(line).sliced(from, to - from);
    return view.endsWith(u':') ? view.chopped(1) : view;
}

int levelRank(QStringView level) {
    if (level == u"debug")
        return 0;
    if (level == u"info")
        return 1;
    if (level == u"warning")
        return 2;
    // Any other level text takes the top rank, 3.
    return 3;
}

} // namespace

LogWindow::LogWindow(ProgramFolder folder, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LogWindow>())
    , m_folder(std::move(folder))
    , m_logFolder(logFolder(m_folder)) {
    m_ui->setupUi(this);
    // The view drops its own earliest blocks past kHeldLines, and appendLine trims m_lines to
    // match.
    m_ui->logView->setMaximumBlockCount(kHeldLines);
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(kSearchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &LogWindow::refilter);
    m_ui->levelBox->setCurrentIndex(0);
    m_ui->categoryBox->addItem(QStringLiteral("모두"));
    // The day box is filled before it is connected, so adding its items does not load a day for
    // each one; loadDay is called once at the end instead.
    loadDays();
    connect(m_ui->dayBox, &QComboBox::currentIndexChanged, this, &LogWindow::loadDay);
    connect(m_ui->levelBox, &QComboBox::currentIndexChanged, this, &LogWindow::refilter);
    connect(m_ui->categoryBox, &QComboBox::currentIndexChanged, this, &LogWindow::refilter);
    connect(m_ui->searchEdit, &QLineEdit::textChanged, &m_searchPause, qOverload<>(&QTimer::start));
    connect(m_ui->copyButton, &QPushButton::clicked, this, &LogWindow::copySelection);
    connect(m_ui->openFolderButton, &QPushButton::clicked, this, &LogWindow::openFolder);
    connect(m_ui->diagnosticsButton, &QPushButton::clicked, this, &LogWindow::writeDiagnosticsBundle);
    connect(LogFeed::instance(), &LogFeed::lineAdded, this, &LogWindow::appendLine);
    loadDay();
}

LogWindow::~LogWindow() = default;

LogWindow* LogWindow::showFor(const ProgramFolder& folder) {
    // Becomes null once the window is deleted on close, so the next call makes a new one; `folder`
    // is only used then.
    static QPointer<LogWindow> window;
    if (!window) {
        window = new LogWindow(folder);
        window->setAttribute(Qt::WA_DeleteOnClose);
        qCInfo(lcUi) << "the 기록 window opens";
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void LogWindow::loadDays() {
    QList<QDate> days;
    for (const QString& name : QDir(m_logFolder).entryList({QStringLiteral("vantorel-*.log")}, QDir::Files)) {
        if (const QDate day = LogWriter::dayOf(name); day.isValid() && !days.contains(day))
            days << day;
    }
    // Today is always listed, even with no file yet, so the newest day can be followed.
    if (!days.contains(QDate::currentDate()))
        days << QDate::currentDate();
    // Sorted newest first, because appendLine takes index 0 as the newest day and as the one being
    // followed.
    std::sort(days.begin(), days.end(), std::greater<>());
    for (const QDate& day : std::as_const(days))
        m_ui->dayBox->addItem(day.toString(QStringLiteral("yyyy-MM-dd")), day);
}

void LogWindow::loadDay() {
    const QDate day = m_ui->dayBox->currentData().toDate();
    bool cut = false;
    const QByteArray bytes = readTail(LogWriter::filesOf(m_logFolder, day), kLargestRead, cut);
    m_ui->truncatedLabel->setVisible(cut);
    m_lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    QStringList categories;
    for (const QString& line : std::as_const(m_lines)) {
        const QString category = field(line, 3).toString();
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    categories.sort();
    // The chosen category is kept when the day still names it; otherwise the box goes back to
    // index 0, all categories. The blocker holds refilter back until the single call below.
    const QString chosen = m_ui->categoryBox->currentText();
    {
        const QSignalBlocker blocker(m_ui->categoryBox);
        m_ui->categoryBox->clear();
        m_ui->categoryBox->addItem(QStringLiteral("모두"));
        m_ui->categoryBox->addItems(categories);
        m_ui->categoryBox->setCurrentIndex(std::max(0, m_ui->categoryBox->findText(chosen)));
    }
    refilter();
}

bool LogWindow::passes(const QString& line) const {
    // The level box's index is the lowest rank shown, so at index 2 the debug and info lines fail.
    if (levelRank(field(line, 2)) < m_ui->levelBox->currentIndex())
        return false;
    if (m_ui->categoryBox->currentIndex() > 0 && field(line, 3) != m_ui->categoryBox->currentText())
        return false;
    const QString search = m_ui->searchEdit->text();
    return search.isEmpty() || line.contains(search, Qt::CaseInsensitive);
}

void LogWindow::refilter() {
    QStringList shown;
    for (const QString& line : std::as_const(m_lines)) {
        if (passes(line))
            shown << line;
    }
    m_shown = static_cast<int>(shown.size());
    m_ui->logView->setPlainText(shown.join(u'\n'));
    // At the start of the last line, its left edge in sight.
    m_ui->logView->moveCursor(QTextCursor::End);
    m_ui->logView->moveCursor(QTextCursor::StartOfBlock);
    m_ui->logView->horizontalScrollBar()->setValue(0);
    updateCount();
}

void LogWindow::appendLine(const QString& line) {
    // A line of a new day (midnight passed) adds the day to the list and,
    // when the newest day is shown, is followed into it.
    const QDate lineDay = QDate::fromString(field(line, 0).toString(), QStringLiteral("yyyy-MM-dd"));
    // A line whose date does not parse is never taken as a new day, but it is still added while
    // the newest day is shown.
    const QDate newest = m_ui->dayBox->itemData(0).toDate();
    const bool following = m_ui->dayBox->currentIndex() == 0;
    if (lineDay.isValid() && lineDay > newest) {
        // Blocked so that inserting the day, or moving to it, does not call loadDay. The view is
        // cleared here instead, and the day's lines come in one by one.
        const QSignalBlocker blocker(m_ui->dayBox);
        m_ui->dayBox->insertItem(0, lineDay.toString(QStringLiteral("yyyy-MM-dd")), lineDay);
        if (following) {
            m_ui->dayBox->setCurrentIndex(0);
            m_lines.clear();
            m_shown = 0;
            m_ui->logView->clear();
            m_ui->truncatedLabel->hide();
        }
    }
    if (!following || (lineDay.isValid() && lineDay != m_ui->dayBox->currentData().toDate()))
        return;
    m_lines << line;
    // Trimmed only once a tenth over: at 220001 lines, the first 20001 go, leaving 200000.
    if (m_lines.size() > kHeldLines + kHeldLines / 10) {
        // The earliest go, a tenth of them at a time; the view drops its own.
        m_lines.remove(0, m_lines.size() - kHeldLines);
        // m_shown is held to kHeldLines, since the view keeps no more.
        m_shown = std::min(m_shown, kHeldLines);
    }
    const QString category = field(line, 3).toString();
    if (!category.isEmpty() && m_ui->categoryBox->findText(category) < 0)
        m_ui->categoryBox->addItem(category);
    if (!passes(line))
        return;
    ++m_shown;
    m_ui->logView->appendPlainText(line);
    updateCount();
}

void LogWindow::copySelection() {
    // A selection ends its lines with the paragraph separator.
    const QString selected =
        m_ui->logView->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    QGuiApplication::clipboard()->setText(selected.isEmpty() ? m_ui->logView->toPlainText() : selected);
}

void LogWindow::openFolder() {
    // Made first, so a folder with no log yet still opens.
    QDir().mkpath(m_logFolder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_logFolder));
}

void LogWindow::writeDiagnosticsBundle() {
    const QString suggested =
        QDir(QDir::homePath())
            .filePath(QStringLiteral("vantorel-진단-%1.tar.gz")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("진단 파일 저장"), suggested,
                                                      QStringLiteral("tar.gz (*.tar.gz)"));
    // Empty when the member cancels the dialog.
    if (file.isEmpty())
        return;
    try {
        writeDiagnostics(m_folder, describeScreens(), file);
        qCInfo(lcUi).noquote() << "diagnostics written to" << file;
    } catch (const Error& e) {
        qCWarning(lcUi).noquote() << e.text();
        // A failed write is logged and reported in a message box, not passed on.
        QMessageBox::warning(this, QApplication::applicationName(), e.text());
    }
}

void LogWindow::updateCount() {
    // Lines in view over lines held, such as "12줄 / 340줄".
    m_ui->countLabel->setText(QStringLiteral("%1줄 / %2줄").arg(m_shown).arg(m_lines.size()));
}

} // namespace vantorel
