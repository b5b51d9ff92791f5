/*
 * Holds a list of lines in two parts: lines split from one shared text, kept as offsets into it,
 * then lines appended as separate strings. Indices run through the spans first, then the appended
 * list.
 */
#include "common/TextLines.h"

namespace vantorel {

TextLines TextLines::ofText(QString text) {
    TextLines lines;
    lines.assignText(std::move(text));
    return lines;
}

TextLines::TextLines(std::initializer_list<QString> lines)
    : m_appended(lines) {}

QStringView TextLines::at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    if (i < qsizetype(m_spans.size()))
        return QStringView(m_text).sliced(m_spans[size_t(i)].from, m_spans[size_t(i)].length);
    return m_appended[i - qsizetype(m_spans.size())];
}

void TextLines::assignText(QString text) {
    m_text = std::move(text);
    m_spans.clear();
    // The appended lines are cleared as well, or they would follow the new text's lines.
    m_appended.clear();
    const QStringView whole(m_text);
    forEachLine(whole, [&](QStringView line) {
        // The offset is the pointer difference within m_text's own buffer.
        m_spans.push_back({line.data() - whole.data(), line.size()});
    });
}

void TextLines::append(const QString& line) {
    m_appended.append(line);
}

void TextLines::clear() {
    m_text.clear();
    m_spans.clear();
    m_appended.clear();
}

QStringList TextLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines << at(i).toString();
    return lines;
}

} // namespace vantorel
