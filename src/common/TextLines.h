#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstring>
#include <vector>

namespace vantorel {

// Where the first CR or LF at or after `from` stands, or the text's end.
// Four characters are looked at a time: lines are short, but not that short.
inline qsizetype nextLineBreak(QStringView text, qsizetype from) {
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
    // The first character is a word's low one on little-endian machines only.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= n; i += 4) {
            quint64 four;
            std::memcpy(&four, units + i, sizeof four);
            // A character's top bit set where it is zero, and nothing else: no
            // carry crosses from one character into the next.
            const auto zeros = [](quint64 x) {
                constexpr quint64 low = 0x7FFF7FFF7FFF7FFFull;
                return ~(((x & low) + low) | x | low);
            };
            const quint64 found = zeros(four ^ 0x000A000A000A000Aull) | zeros(four ^ 0x000D000D000D000Dull);
            if (found)
                return i + std::countr_zero(found) / 16;
        }
    }
    for (; i < n; ++i) {
        if (units[i] == u'\r' || units[i] == u'\n')
            return i;
    }
    return n;
}

// Calls f with each line of the text, split at CR LF, LF and CR; a final line
// break ends the last line.
template <typename F> void forEachLine(QStringView text, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = nextLineBreak(text, 0); i < n; i = nextLineBreak(text, start)) {
        f(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        f(text.sliced(start));
}

// A text buffer of lines: a whole text's lines, held as the text and where each
// line lies in it (a snapshot's thousands of lines cost no copy each), then any
// lines appended one by one.
class TextLines {
public:
    TextLines() = default;
    // The lines of `text`, as forEachLine finds them.
    static TextLines ofText(QString text);
    TextLines(std::initializer_list<QString> lines);

    qsizetype size() const { return qsizetype(m_spans.size()) + m_appended.size(); }
    bool isEmpty() const { return size() == 0; }
    QStringView at(qsizetype i) const;
    QStringView operator[](qsizetype i) const { return at(i); }
    QStringView last() const { return at(size() - 1); }

    // Replaces every line with the lines of `text` (shared, not copied).
    void assignText(QString text);
    void append(const QString& line);
    TextLines& operator<<(const QString& line) {
        append(line);
        return *this;
    }
    void clear();

    QStringList toStringList() const;

private:
    struct Span {
        qsizetype from;
        qsizetype length;
    };
    QString m_text;
    std::vector<Span> m_spans;
    QStringList m_appended;
};

} // namespace vantorel
