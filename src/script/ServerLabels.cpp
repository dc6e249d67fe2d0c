/** @file ServerLabels.cpp
 *  The table of labels the server answers itself, and the labels it enters on its own. */
#include "ServerLabels.h"

#include "LabelIndex.h"

#include <QStringList>

const QStringList &serverAnsweredLabelNames()
{
    static const QStringList names = {
        QStringLiteral("exit"),    QStringLiteral("close"),      QStringLiteral("buy"),
        QStringLiteral("sell"),    QStringLiteral("repair"),     QStringLiteral("s_repair"),
        QStringLiteral("storage"), QStringLiteral("getback"),    QStringLiteral("makedrug"),
        QStringLiteral("prices"),  QStringLiteral("upgradenow"), QStringLiteral("getbackupgnow")};
    return names;
}

const LabelIndex &serverAnsweredLabels()
{
    // Built once, on first use, from serverAnsweredLabelNames() in list order, so each name's id
    // (0 for "exit" up to 11 for "getbackupgnow") is its index in that list.
    static const LabelIndex index = [] {
        LabelIndex labels;
        int id = 0;
        for (const QString &name : serverAnsweredLabelNames())
            labels.add(name, id++);
        return labels;
    }();
    return index;
}

bool serverEntersLabel(QStringView label)
{
    // The size test comes first, so only a four-character label is folded and compared with
    // "main". A label left with a leading "@" comes from an input section such as "[@@input]". Any
    // other label falls back to a lookup in the answered-labels index.
    return (label.size() == 4 && LabelIndex::fold(label) == QLatin1String("main")) || label.startsWith(QLatin1Char('_'))
        || label.startsWith(QLatin1Char('~')) || label.startsWith(QLatin1Char('@'))
        || serverAnsweredLabels().find(label) >= 0;
}
