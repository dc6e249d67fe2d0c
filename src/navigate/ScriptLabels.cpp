/** @file ScriptLabels.cpp
 *  Finding label lines and label references. */
#include "ScriptLabels.h"

namespace {

/// Characters that end a label name in a reference.
bool endsName(QChar c)
{
    switch (c.unicode()) {
    case '<': case '>': case '/': case '[': case ']': case ';': case ',': case '"': case '\'':
    case '{': case '}': case '(': case ')':
        return true;
    default:
        return c.isSpace();
    }
}

/// Longest label name looked for; a longer bracketed run is not taken for a label.
constexpr qsizetype LabelLineLimit = 4096;

} // namespace

QString labelDefinedBy(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    if (line.mid(at, 2) != u"[@")
        return {};
    const qsizetype close = line.indexOf(u']', at + 2);
    if (close <= at + 2)
        return {};
    return line.mid(at + 2, close - at - 2).toString();
}

QString labelReferenceAt(QStringView line, int column)
{
    if (line.isEmpty() || column < 0 || column > line.size())
        return {};
    // The caret just after a name still points at it; "[" just before "@" belongs to it too.
    qsizetype at = qMin<qsizetype>(column, line.size() - 1);
    if (line[at] == u'[' && at + 1 < line.size() && line[at + 1] == u'@')
        ++at;
    else if (at > 0 && endsName(line[at]) && !endsName(line[at - 1]))
        --at;
    // Walk back over the name to the run of "@"s that starts it.
    qsizetype start = at;
    while (start >= 0 && !endsName(line[start]) && line[start] != u'@')
        --start;
    if (start < 0 || line[start] != u'@')
        return {};
    while (start > 0 && line[start - 1] == u'@')
        --start;
    qsizetype end = start + 1;
    while (end < line.size() && !endsName(line[end]))
        ++end;
    // Everything after the first "@" is the name: "@@buy" refers to "[@@buy]".
    const QStringView name = line.mid(start + 1, end - start - 1);
    if (name.isEmpty() || name.count(u'@') == name.size())
        return {};
    return name.toString();
}

void LabelScanner::feed(const char *utf8, qsizetype length)
{
    const char *p = utf8;
    const char *const end = utf8 + length;
    while (p < end) {
        const char c = *p++;
        if (c == '\n') {
            if (!m_afterCR)
                endLine();
            m_afterCR = false;
        } else if (c == '\r') {
            endLine();
            m_afterCR = true;
        } else {
            m_afterCR = false;
            if (m_state == State::Skip) {
                // Most lines are decided by their first character: run to the line end.
                while (p < end && *p != '\n' && *p != '\r')
                    ++p;
            } else {
                take(c);
            }
        }
    }
}

void LabelScanner::take(char c)
{
    if (m_state == State::Blanks) {
        if (c == '[')
            m_state = State::Label;
        else if (c != ' ' && c != '\t')
            m_state = State::Skip;
        return;
    }
    // Inside "[": the first character must be "@"; the name runs to "]".
    if (m_name.isEmpty() && c != '@') {
        m_state = State::Skip;
    } else if (c == ']') {
        if (m_name.size() > 1)
            m_labels.append({QString::fromUtf8(m_name.mid(1)), m_lineNumber});
        m_state = State::Skip;
    } else if (m_name.size() >= LabelLineLimit) {
        m_state = State::Skip;
    } else {
        m_name.append(c);
    }
}

void LabelScanner::endLine()
{
    m_name.clear();
    m_state = State::Blanks;
    ++m_lineNumber;
}

void LabelScanner::finish()
{
    m_name.clear();
    m_state = State::Blanks;
}

QVector<ScriptLabel> scanLabels(const QByteArray &utf8)
{
    LabelScanner scanner;
    scanner.feed(utf8.constData(), utf8.size());
    scanner.finish();
    return scanner.labels();
}
