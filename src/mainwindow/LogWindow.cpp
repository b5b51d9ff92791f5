#include "mainwindow/LogWindow.h"
#include "ui_LogWindow.h"

#include "common/Error.h"
#include "log/Diagnostics.h"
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
#include <QScreen>
#include <QTextBlock>
#include <QUrl>

namespace vantorel {

namespace {

// A day's file is read from its last bytes at most: the window opens at once
// whatever the day held.
constexpr qint64 kLargestRead = 8LL * 1024 * 1024;

// "2026-12-11 09:02:03.123 info vantorel.transfer: text": the level and the
// category, by their place in the line.
QStringView field(const QString& line, int index) {
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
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
    return 3;
}

} // namespace

LogWindow::LogWindow(ProgramFolder folder, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LogWindow>())
    , m_folder(std::move(folder))
    , m_logFolder(logFolder(m_folder)) {
    m_ui->setupUi(this);
    m_ui->levelBox->setCurrentIndex(0);
    m_ui->categoryBox->addItem(QStringLiteral("모두"));
    loadDays();
    connect(m_ui->dayBox, &QComboBox::currentIndexChanged, this, &LogWindow::loadDay);
    connect(m_ui->levelBox, &QComboBox::currentIndexChanged, this, &LogWindow::refilter);
    connect(m_ui->categoryBox, &QComboBox::currentIndexChanged, this, &LogWindow::refilter);
    connect(m_ui->searchEdit, &QLineEdit::textChanged, this, &LogWindow::refilter);
    connect(m_ui->copyButton, &QPushButton::clicked, this, &LogWindow::copySelection);
    connect(m_ui->openFolderButton, &QPushButton::clicked, this, &LogWindow::openFolder);
    connect(m_ui->diagnosticsButton, &QPushButton::clicked, this, &LogWindow::writeDiagnosticsBundle);
    connect(LogFeed::instance(), &LogFeed::lineAdded, this, &LogWindow::appendLine);
    loadDay();
}

LogWindow::~LogWindow() = default;

LogWindow* LogWindow::showFor(const ProgramFolder& folder) {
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
        if (const QDate day = LogWriter::dayOf(name); day.isValid())
            days << day;
    }
    if (!days.contains(QDate::currentDate()))
        days << QDate::currentDate();
    std::sort(days.begin(), days.end(), std::greater<>());
    for (const QDate& day : std::as_const(days))
        m_ui->dayBox->addItem(day.toString(QStringLiteral("yyyy-MM-dd")), day);
}

void LogWindow::loadDay() {
    const QDate day = m_ui->dayBox->currentData().toDate();
    QFile file(QDir(m_logFolder).filePath(LogWriter::fileName(day)));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > kLargestRead) {
            file.seek(file.size() - kLargestRead);
            file.readLine(); // the first whole line
        }
        bytes = file.read(kLargestRead);
    }
    m_lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    QStringList categories;
    for (const QString& line : std::as_const(m_lines)) {
        const QString category = field(line, 3).toString();
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    categories.sort();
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
    m_ui->logView->moveCursor(QTextCursor::End);
    updateCount();
}

void LogWindow::appendLine(const QString& line) {
    if (m_ui->dayBox->currentData().toDate() != QDate::currentDate())
        return;
    m_lines << line;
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
    if (file.isEmpty())
        return;
    QStringList screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << QStringLiteral("%1: %2x%3, scale %4")
                       .arg(screen->name())
                       .arg(screen->geometry().width())
                       .arg(screen->geometry().height())
                       .arg(screen->devicePixelRatio());
    try {
        writeDiagnostics(m_folder, screens.join(u'\n'), file);
        qCInfo(lcUi).noquote() << "diagnostics written to" << file;
    } catch (const Error& e) {
        qCWarning(lcUi).noquote() << e.text();
        QMessageBox::warning(this, QApplication::applicationName(), e.text());
    }
}

void LogWindow::updateCount() {
    m_ui->countLabel->setText(QStringLiteral("%1줄 / %2줄").arg(m_shown).arg(m_lines.size()));
}

} // namespace vantorel
