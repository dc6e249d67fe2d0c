/** @file LabelRenaming.cpp
 *  Finding each place in the text and checking that it still names the label. */
#include "LabelRenaming.h"

#include "LabelIndex.h"
#include "ScriptReader.h"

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
    // Lines by the editor's rules: LF, CR LF or a lone CR.
    const QVector<ScriptLineSpan> lines = scriptLinesOf(utf8);
    const QString oldFolded = LabelIndex::fold(oldName);
    // An input label's name starts with "@"; its references write "@@" and then the rest.
    const bool input = oldName.startsWith(QLatin1Char('@')) && newName.startsWith(QLatin1Char('@'));
    QVector<TextEdit> edits;
    int left = 0;
    for (const LabelPlace &place : places) {
        if (place.line < 0 || place.line >= lines.size()) {
            ++left;
            continue;
        }
        const qsizetype at = lines.at(place.line).start + place.column;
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
