/*
 * Writes a TextGrid to an .xlsx file through libxlsxwriter: one sheet, each cell written as a
 * blank, a number or a string with a format from Formats, each column sized to its widest text,
 * row 0 frozen, and the workbook closed, which is when the file is written. Formats makes one
 * lxw_format per distinct colour and weight and gives none to plain cells.
 */
#include "common/GridWorkbook.h"

#include "common/TextGrid.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <tuple>

namespace vantorel {

namespace {

// A column whose heading names one of these holds identifiers, never amounts.
bool isTextColumn(const QString& heading) {
    // The match is a case-insensitive substring, so "종목코드" or "Time" also count.
    static const QStringList words{QStringLiteral("코드"), QStringLiteral("종목"), QStringLiteral("시간"),
                                   QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("time")};
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& w) { return heading.contains(w, Qt::CaseInsensitive); });
}

// A count or balance as the grids write them; a leading zero marks a code.
bool isPlainNumber(const QString& text) {
    // At most 15 integer digits, all of which a double holds exactly, with no leading zero but 0
    // itself: "005930", "1,000" and "1e5" stay text, "-12.50" becomes a number.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// Excel counts a column's width in characters of its default font; Hangul and
// other wide characters take about two.
double widthOf(const QString& text) {
    double width = 0;
    // Each code unit from U+1100 up counts two: "삼성전자" is 8 wide, "ABC" 3.
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2.0 : 1.0;
    return width;
}

uint32_t colourOf(Rgb rgb) {
    // Packed as 0xRRGGBB, the form the format calls take.
    return uint32_t(rgb.red) << 16 | uint32_t(rgb.green) << 8 | uint32_t(rgb.blue);
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\.
QString sheetNameFor(const QString& name) {
    // An empty name becomes "grid", a ' at either end becomes "_", and the result is cut to 31
    // characters.
    QString sheet = name.isEmpty() ? QStringLiteral("grid") : name;
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\]"));
    sheet.replace(refused, QStringLiteral("_"));
    if (sheet.startsWith(u'\''))
        sheet[0] = u'_';
    if (sheet.endsWith(u'\''))
        sheet[sheet.size() - 1] = u'_';
    return sheet.left(31);
}

// One format per look and weight, made once per workbook.
class Formats {
public:
    explicit Formats(lxw_workbook* book)
        : m_book(book) {}

    lxw_format* of(const CellLook& look, bool bold) {
        // White background with no or black text, and not bold, needs no format: nullptr, and the
        // cell keeps the sheet's default.
        const bool plain = look.background == kWhite && (!look.hasText || look.text == kBlack);
        if (plain && !bold && !look.bold)
            return nullptr;
        // The key holds bold whether it comes from the heading or the look, and text colour 0 when
        // the look has none.
        const auto key = std::make_tuple(colourOf(look.background), look.hasText ? colourOf(look.text) : 0u,
                                         look.hasText, bold || look.bold);
        if (lxw_format* made = m_made.value(key))
            return made;
        // The workbook owns the format; the pointer stays good until workbook_close.
        lxw_format* format = workbook_add_format(m_book);
        if (bold || look.bold)
            format_set_bold(format);
        if (look.background != kWhite) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, colourOf(look.background));
        }
        if (look.hasText)
            format_set_font_color(format, colourOf(look.text));
        m_made.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_book;
    QMap<std::tuple<uint32_t, uint32_t, bool, bool>, lxw_format*> m_made;
};

} // namespace

QString saveGridWorkbook(const TextGrid& grid, const QString& sheetName,
                         const std::function<CellLook(int column, int row)>& lookOf, const QString& path) {
    // A null book means the file could not be set up; nothing has been written.
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book)
        return QStringLiteral("the workbook could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetNameFor(sheetName).toUtf8().constData());
    Formats formats(book);
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Whether a column holds text is decided once, from its heading in row 0.
        const bool textColumn = grid.rowCount() > 0 && isTextColumn(grid.cell(c, 0));
        // No column is narrower than 4 characters.
        double width = 4;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString text = grid.cell(c, r);
            width = std::max(width, widthOf(text));
            // Row 0 is bold; without lookOf every cell gets the default look.
            lxw_format* format = formats.of(lookOf ? lookOf(c, r) : CellLook{}, r == 0);
            // An empty cell is written only when it has a format, to carry its colour.
            if (text.isEmpty()) {
                if (format)
                    worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), format);
            } else if (r > 0 && !textColumn && isPlainNumber(text)) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), text.toDouble(), format);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), format);
            }
        }
        // Two characters of margin, and no column wider than 80.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(width + 2, 80.0), nullptr);
    }
    // Freezes the rows above row 1, keeping the heading in view.
    worksheet_freeze_panes(sheet, 1, 0);
    // Closing writes the file and frees the book; its error code becomes the returned text.
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    return {};
}

} // namespace vantorel
