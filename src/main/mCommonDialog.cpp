/** @file mCommonDialog.cpp
 *  The open and save dialogs. */
#include "mCommonDialog.h"

#include "prompt/UserPrompt.h"

#include <QRegularExpression>
#include <QStringList>

namespace mCommonDialog {

// Pieces are taken in pairs, so a lone last piece is dropped: "A|*.a;*.b|" splits into "A",
// "*.a;*.b" and "", and gives the single entry "A (*.a *.b)".
QString MakeFilterString(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        // A pair with both halves empty adds nothing; a description without patterns still gives
        // an entry, "desc ()".
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // Only a group at the very end with no nested parentheses goes, so "Text (*.txt)" is cut
        // to "Text" before the new list is added.
        static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailingList);
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

QString ShowOpen(const QString &title, const QString &filter, const QString &)
{
    // The chosen name is trimmed; the save dialog's answer is passed on as it comes.
    return UserPrompt::current().openFileName(title, MakeFilterString(filter)).trimmed();
}

QString ShowSave(const QString &filter, const QString &proposedName, const QString &title)
{
    return UserPrompt::current().saveFileName(title, MakeFilterString(filter), proposedName);
}

} // namespace mCommonDialog
