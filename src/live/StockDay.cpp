/*
 * Keeps one stock's minutes in a TextGrid under a heading row: column 0 holds the time, 1 the buy
 * count, 2 the sell count and 3 their difference. fill builds a query's rows from either the day
 * index or StockLines, append writes a live refresh's minute, and insertLate puts a late minute in
 * time order. All three write through writeSideCount and fillSideCount. The grid normally ends
 * with an empty row that the next minute takes, and m_shown records which stems already have a
 * row.
 */
#include "live/StockDay.h"

#include "live/StockLines.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>

namespace vantorel {

namespace {

// A cell as a number; text that is not an integer counts as 0.
qint64 number(const QString& text) {
    return text.toInt();
}

// "13 : 37" for the file of 13:37.
QString slotTime(const QString& fileName) {
    // Each part is a fixed-width slice of the name, so names with digits there compare in time
    // order, which the < in insertLate relies on.
    return fileName.mid(10, 2) + QStringLiteral(" : ") + fileName.mid(12, 2);
}

} // namespace

StockDay::StockDay(const DayIndex& index, QString dataFolder, TextGrid& grid)
    : m_index(index)
    , m_folder(std::move(dataFolder))
    , m_grid(grid) {
    // Writes the headings at once, so a new StockDay leaves the grid in the same state as
    // clearRows().
    clearRows();
}

bool StockDay::present(const QString& fileName) const {
    return QFileInfo::exists(QDir(m_folder).filePath(fileName));
}

void StockDay::clearRows() {
    // Also forgets which stems had rows, so shows() is false for every minute after a clear.
    m_name.clear();
    m_shown.clear();
    m_grid.clearCells();
    m_grid.setColumnCount(4);
    m_grid.setRowCount(2);
    m_grid.setCell(0, 0, QStringLiteral("시간"));
    m_grid.setCell(1, 0, QStringLiteral("매수"));
    m_grid.setCell(2, 0, QStringLiteral("매도"));
    m_grid.setCell(3, 0, QStringLiteral("총매수"));
}

QStringList StockDay::filesToRead(const QStringList& stems) const {
    // A stem with only one of its two files adds neither. For each stem the buy file comes before
    // the sell file.
    QStringList files;
    for (const QString& stem : stems) {
        if (present(buyFileName(stem)) && present(sellFileName(stem)))
            files << buyFileName(stem) << sellFileName(stem);
    }
    return files;
}

template <typename IsRead, typename Load>
void StockDay::fillRows(const QStringList& stems, IsRead isRead, Load load) {
    for (qsizetype i = 0; i < stems.size(); ++i) {
        const QString& stem = stems[i];
        // Files stored after the query took its list are not read yet: the
        // minute waits for the late-minute path rather than get an empty row.
        if (!present(buyFileName(stem)) || !present(sellFileName(stem)) ||
            !isRead(QStringList{buyFileName(stem), sellFileName(stem)}))
            continue;
        // The trailing empty row is the one written, so the rows follow the order of the stems.
        const int row = m_grid.rowCount() - 1;
        load(buyFileName(stem), row, 1);
        load(sellFileName(stem), row, 2);
        m_shown.insert(stem);
        // Trace with stems a, b and c all read: rows 1, 2 and 3 are written, and an empty row is
        // added only after a and after b. Had c been skipped, row 3 would have stayed the empty
        // trailing row.
        if (i != stems.size() - 1)
            m_grid.setRowCount(m_grid.rowCount() + 1);
    }
}

void StockDay::fill(const QStringList& stems, const QString& code) {
    fillRows(
        stems, [this](const QStringList& files) { return m_index.isRead(files); },
        [this, &code](const QString& fileName, int row, int side) {
            loadSideCount(fileName, code, row, side);
        });
}

void StockDay::fill(const QStringList& stems, const StockLines& lines) {
    fillRows(
        stems, [&lines](const QStringList& files) { return lines.isRead(files); },
        [this, &lines](const QString& fileName, int row, int side) {
            // StockLines may name a file that is no longer in the folder; that side is left as it
            // is.
            if (present(fileName))
                writeSideCount(fileName, lines.state(fileName), lines.find(fileName), row, side);
        });
}

void StockDay::append(const QString& stem, const QString& code) {
    // The last row waits for a minute, or is the minute the query ended with,
    // which is written again. Another minute's row is never written over: a
    // minute that passed before the first refresh keeps its row.
    const QString time = m_grid.cell(0, m_grid.rowCount() - 1);
    // Example: if the last row reads 13 : 37 and the stem is 13:38, a new row is opened; if the
    // stem is 13:37 again, the same row is rewritten.
    if (!time.isEmpty() && time != slotTime(buyFileName(stem)))
        m_grid.setRowCount(m_grid.rowCount() + 1);
    const int row = m_grid.rowCount() - 1;
    loadSideCount(buyFileName(stem), code, row, 1);
    loadSideCount(sellFileName(stem), code, row, 2);
    m_shown.insert(stem);
    // Always leaves an empty row at the end for the next refresh.
    m_grid.setRowCount(m_grid.rowCount() + 1);
}

void StockDay::insertLate(const QString& stem, const QString& code) {
    const QString time = slotTime(buyFileName(stem));
    int row = 1;
    // Skips row 0, the headings, and stops at the first row that is empty or not earlier than the
    // stem's time.
    while (row < m_grid.rowCount() && !m_grid.cell(0, row).isEmpty() && m_grid.cell(0, row) < time)
        ++row;
    // Later than every row: as the live refresh writes it.
    if (row == m_grid.rowCount() || m_grid.cell(0, row).isEmpty()) {
        append(stem, code);
        return;
    }
    // A row with the same time is rewritten in place; otherwise a row is inserted at that index,
    // before the later minute.
    if (m_grid.cell(0, row) != time)
        m_grid.insertRow(row);
    loadSideCount(buyFileName(stem), code, row, 1);
    loadSideCount(sellFileName(stem), code, row, 2);
    m_shown.insert(stem);
}

void StockDay::loadSideCount(const QString& fileName, const QString& code, int row, int side) {
    if (!present(fileName))
        return;
    const DayIndex::State state = m_index.state(fileName);
    // Only a loaded file is searched for the code. A file in any other state passes no line, so
    // writeSideCount may still write its time.
    writeSideCount(fileName, state,
                   state == DayIndex::State::Loaded ? m_index.find(fileName, code) : std::nullopt, row, side);
}

void StockDay::writeSideCount(const QString& fileName, DayIndex::State state,
                              const std::optional<DayIndex::SideCount>& found, int row, int side) {
    // Absent or unread files leave the row untouched. Any other state at least writes the time,
    // and only a loaded file with a matching line also writes the name and the count.
    if (state == DayIndex::State::Absent || state == DayIndex::State::Unread)
        return;
    m_grid.setCell(0, row, slotTime(fileName));
    if (state != DayIndex::State::Loaded || !found)
        return;
    m_name = found->name;
    fillSideCount(found->count, row, side);
}

void StockDay::fillSideCount(const QString& count, int row, int side) {
    m_grid.setCell(side, row, count);
    // Both count columns are normalised after each side is written: a blank, non-integer or zero
    // cell becomes "0", so the difference can be taken before the other side arrives. Example: buy
    // 120 with sell blank gives sell 0 and difference 120; writing sell 45 then makes the
    // difference 75.
    for (const int column : {1, 2}) {
        bool ok = false;
        const int value = m_grid.cell(column, row).trimmed().toInt(&ok);
        if (!ok || value == 0)
            m_grid.setCell(column, row, QStringLiteral("0"));
    }
    m_grid.setCell(3, row, QString::number(number(m_grid.cell(1, row)) - number(m_grid.cell(2, row))));
}

Rgb StockDay::rowColour(const TextGrid& grid, int row) {
    // Rows 0 to 2 are always white. From row 3 on, each row is compared with the one above.
    if (row < 3)
        return kWhite;
    const qint64 buy = number(grid.cell(1, row));
    const qint64 sell = number(grid.cell(2, row));
    const qint64 buyBefore = number(grid.cell(1, row - 1));
    const qint64 sellBefore = number(grid.cell(2, row - 1));
    if (buy > buyBefore && sell == sellBefore)
        return kBuyPink;
    if (sell > sellBefore && buy == buyBefore)
        return kSellBlue;
    if (sell > sellBefore && buy > buyBefore)
        return kGrey;
    // Example: 100/50 followed by 110/50 is pink, while 100/50 followed by 110/60 is grey. No
    // change, a fall, or one side rising while the other falls stays white.
    return kWhite;
}

} // namespace vantorel
