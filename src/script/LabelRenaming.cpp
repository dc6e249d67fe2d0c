/** @file LabelRenaming.cpp
 *  Finding each place in the text and checking that it still names the label. */
#include "LabelRenaming.h"

#include "LabelIndex.h"

#include <algorithm>

QString labelNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("标签名不能为空。");
    if (name.trimmed() != name)
        return QStringLiteral("标签名的首尾不能是空格。");
    if (name.startsWith(QLatin1String("@@")))
        return QStringLiteral("标签名不能以 @@ 开头。");
    for (const QChar c : name)
        if (c == u']' || c == u'[' || c == u'<' || c == u'>' || c == u'/' || c == u'\r' || c == u'\n' || c == u'\t')
            return QStringLiteral("标签名不能含有“%1”。").arg(c == u'\t' ? QStringLiteral("Tab") : QString(c));
    return {};
}

QVector<TextEdit> labelRenameEdits(const QByteArray &utf8, const QVector<LabelPlace> &places, const QString &oldName,
                                   const QString &newName, int *skipped)
{
    // Line starts by the editor's rules: LF, CR LF or a lone CR.
    QVector<qsizetype> lineStarts{0};
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '\r' && i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
            ++i;
        if (c == '\r' || c == '\n')
            lineStarts.append(i + 1);
    }
    const QString oldFolded = LabelIndex::fold(oldName);
    // An input label's name starts with "@"; its references write "@@" and then the rest.
    const bool input = oldName.startsWith(QLatin1Char('@')) && newName.startsWith(QLatin1Char('@'));
    QVector<TextEdit> edits;
    int left = 0;
    for (const LabelPlace &place : places) {
        if (place.line < 0 || place.line >= lineStarts.size()) {
            ++left;
            continue;
        }
        const qsizetype at = lineStarts.at(place.line) + place.column;
        if (at < 0 || at + place.length > utf8.size()) {
            ++left;
            continue;
        }
        const QString there = LabelIndex::fold(QString::fromUtf8(utf8.constData() + at, place.length));
        QString replacement;
        if (there == oldFolded)
            replacement = newName;
        else if (input && there == oldFolded.mid(1))
            replacement = newName.mid(1);
        else {
            ++left;
            continue;
        }
        edits.append({at, place.length, replacement.toUtf8()});
    }
    std::sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.position < b.position; });
    // Two places on the same bytes (a list given twice) are one edit.
    edits.erase(std::unique(edits.begin(), edits.end(),
                            [](const TextEdit &a, const TextEdit &b) { return a.position == b.position; }),
                edits.end());
    if (skipped)
        *skipped = left;
    return edits;
}

void applyTextEdits(QByteArray &utf8, const QVector<TextEdit> &edits)
{
    for (auto it = edits.crbegin(); it != edits.crend(); ++it)
        utf8.replace(it->position, it->length, it->text);
}
