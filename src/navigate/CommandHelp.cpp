/** @file CommandHelp.cpp
 *  The table's entries and the word index of the snippet rows, and the dwell notices of the
 *  component. */
#include "CommandHelp.h"

#include "script/CommandTable.h"

#include <QRegularExpression>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

CommandHelp::CommandHelp(QObject *parent) : QObject(parent) {}

CommandHelp::CommandHelp(const CommandTable *table, QObject *parent) : QObject(parent), m_table(table) {}

void CommandHelp::addRow(const QString &name, const QString &description)
{
    // An optional "#" and then an identifier, ended by a word boundary: "#SAY" gives "SAY" and
    // "GOTO @过程" gives "GOTO". The key is stored in capitals.
    static const QRegularExpression firstWord(QStringLiteral("^#?([A-Za-z_][A-Za-z0-9_]*)\\b"));
    const QRegularExpressionMatch match = firstWord.match(name.trimmed());
    const QString text = description.trimmed();
    if (!match.hasMatch() || text.isEmpty())
        return;
    const QString key = match.captured(1).toUpper();
    // A later row for the same key is ignored. Each "/n" in the stored text becomes a real line
    // break, so one row can describe several lines.
    if (!m_descriptions.contains(key))
        m_descriptions.insert(key, QString(text).replace(QLatin1String("/n"), QLatin1String("\n")));
}

// With no table, every word falls through to the snippet rows.
const CommandEntry *CommandHelp::entry(const QString &word) const { return m_table ? m_table->find(word) : nullptr; }

QString CommandHelp::describe(const QString &word) const
{
    // A table command wins over a snippet row of the same word. The snippet lookup uses capitals
    // because every key was stored that way.
    if (const CommandEntry *command = entry(word)) {
        QString text = command->summary() + QLatin1Char('\n') + command->kindText() + QStringLiteral("命令");
        if (command->countStated())
            text += QStringLiteral("，%1参数").arg(command->countText());
        return text;
    }
    return m_descriptions.value(word.toUpper());
}

QString CommandHelp::listLine(const QString &word) const
{
    if (const CommandEntry *command = entry(word))
        return command->summary().mid(command->name.size() + 1) + QStringLiteral("（%1）").arg(command->kindText());
    return m_descriptions.value(word.toUpper()).section(QLatin1Char('\n'), 0, 0);
}

QStringList CommandHelp::commands() const
{
    // The table's names come first. A snippet word is added only when the table lacks it. The
    // snippet words follow in hash order.
    QStringList words = m_table ? m_table->names() : QStringList();
    for (auto it = m_descriptions.cbegin(); it != m_descriptions.cend(); ++it)
        if (!m_table || !m_table->find(it.key()))
            words << it.key();
    return words;
}

void CommandHelp::attach(QsciScintillaBase *sci)
{
    // The property marks a component that is already attached, so a second call adds no second
    // pair of connections.
    if (!sci || sci->property("zorCommandHelp").toBool())
        return;
    sci->setProperty("zorCommandHelp", true);
    sci->SendScintilla(Sc::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(DwellMs));
    connect(sci, &Sc::SCN_DWELLSTART, this, [this, sci](int position, int, int) { dwellStart(sci, position); });
    connect(sci, &Sc::SCN_DWELLEND, this, [this, sci](int, int, int) {
        // Only the tip this help showed goes; a typing aid's call tip stays.
        if (m_tipShownIn == sci) {
            sci->SendScintilla(Sc::SCI_CALLTIPCANCEL);
            m_tipShownIn = nullptr;
        }
    });
}

void CommandHelp::dwellStart(QsciScintillaBase *sci, int position)
{
    // A dwell away from text gives a negative position. A call tip already showing, this help's or
    // a typing aid's, is left in place.
    if (position < 0 || sci->SendScintilla(Sc::SCI_CALLTIPACTIVE))
        return;
    const auto at = static_cast<unsigned long>(position);
    const long start = sci->SendScintilla(Sc::SCI_WORDSTARTPOSITION, at, 1L);
    const long end = sci->SendScintilla(Sc::SCI_WORDENDPOSITION, at, 1L);
    // An empty word, or one longer than 64 bytes, shows no tip; this also bounds the buffer.
    if (end <= start || end - start > 64)
        return;
    QByteArray word(int(end - start), Qt::Uninitialized);
    sci->SendScintilla(Sc::SCI_GETTEXTRANGE, start, end, word.data());
    const QString description = describe(QString::fromUtf8(word));
    if (description.isEmpty())
        return;
    sci->SendScintilla(Sc::SCI_CALLTIPSHOW, uintptr_t(start), description.toUtf8().constData());
    // Records where the tip is, so only that component's dwell end cancels it. The QPointer goes
    // null if the component is destroyed.
    m_tipShownIn = sci;
}
