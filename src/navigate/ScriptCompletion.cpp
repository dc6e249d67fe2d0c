/** @file ScriptCompletion.cpp
 *  Telling what is being typed from the text before the caret, and the list for it. */
#include "ScriptCompletion.h"

#include "CommandHelp.h"
#include "script/CommandTable.h"
#include "DocumentNeighbourhood.h"
#include "LabelOutline.h"
#include "script/ScriptFolder.h"
#include "script/ScriptReader.h"
#include "script/ServerLabels.h"

#include <QRegularExpression>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

namespace {

/// Entries are separated by a line end: label names and file names may hold blanks.
constexpr char Separator = '\n';

QStringList narrowed(const QStringList &entries, const QString &typed, bool prefix)
{
    QStringList out;
    for (const QString &entry : entries) {
        const bool fits =
            prefix ? entry.startsWith(typed, Qt::CaseInsensitive) : entry.contains(typed, Qt::CaseInsensitive);
        if (fits)
            out << entry;
        if (out.size() >= ScriptCompletion::ListLimit)
            break;
    }
    return out;
}

} // namespace

ScriptCompletion::ScriptCompletion(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent)
    : QObject(parent),
      m_sci(sci),
      m_reading(reading)
{
    setObjectName(QStringLiteral("ScriptCompletion"));
    connect(sci, &Sc::SCN_CHARADDED, this, &ScriptCompletion::charAdded);
    connect(sci, qOverload<const char *, int>(&Sc::SCN_USERLISTSELECTION), this, [this](const char *text, int listType) {
        if (listType == ListType && m_sci)
            take(QByteArray(text));
    });
}

void ScriptCompletion::take(QByteArray entry)
{
    if (m_commands)
        entry.truncate(entry.indexOf(' ') < 0 ? entry.size() : entry.indexOf(' '));
    const long caret = m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    const long start = qMax(0L, caret - m_typedBytes);
    m_sci->SendScintilla(Sc::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), caret);
    m_sci->SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(entry.size()), entry.constData());
    m_sci->SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(start + entry.size()));
}

QStringList ScriptCompletion::labels() const
{
    // Worked out when the list opens; each key typed after that narrows the same list.
    const long at = m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    if (m_sci->SendScintilla(Sc::SCI_AUTOCACTIVE) && property("zorShown").toBool()
        && m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at)) == m_labelsLine)
        return m_labels;
    LabelOutline *reading = m_reading;
    // A short document is read at once; a large one offers what its last reading found.
    reading->readNowIfShort();
    // The labels a reference at the caret would find: its block's, its file's, those its calls
    // bring in and those of the files that call its block.
    const long caret = m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    const int line = int(m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const QString path = m_pathSource ? m_pathSource() : QString();
    const DocumentNeighbourhood around(m_textsSource);
    const LabelResolver resolver(DocumentNeighbourhood::documentFile(path, reading->table(), reading->reading().calls),
                                 &around);
    QStringList names = resolver.labelsSeenFrom(reading->table().blockAt(line), line);
    // The labels the server answers itself ("exit", "buy") are choices a script writes too;
    // one the script defines itself is offered once, as written there.
    for (const QString &server : serverAnsweredLabelNames())
        if (!names.contains(server, Qt::CaseInsensitive))
            names << server;
    names.sort(Qt::CaseInsensitive);
    m_labels = names;
    m_labelsLine = line;
    return names;
}

QStringList ScriptCompletion::files(bool fresh)
{
    // Listed once when the list opens; each key typed after that narrows the same list.
    if (fresh || m_files.isEmpty()) {
        m_files.clear();
        const QString folder = ScriptFolder::of(m_pathSource ? m_pathSource() : QString());
        if (!folder.isEmpty())
            for (const ScriptFolder::File &file : ScriptFolder(folder).files())
                m_files << file.callPath;
    }
    return m_files;
}

void ScriptCompletion::charAdded(int ch)
{
    if (!m_sci)
        return;
    const long caret = m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS);
    const long line = m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long lineStart = m_sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (caret - lineStart > 4096)
        return;
    QByteArray utf8(int(caret - lineStart), Qt::Uninitialized);
    if (!utf8.isEmpty())
        m_sci->SendScintilla(Sc::SCI_GETTEXTRANGE, lineStart, caret, utf8.data());
    const QString before = QString::fromUtf8(utf8);
    updateArgumentTip(before, lineStart);

    static const QRegularExpression command(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)$"));

    // Where the reading would see a reference or a #CALL's path once typing goes on. In dialogue
    // only a choice names a label: asked of the document's reading only when it matters.
    const auto inDialogue = [this, line] {
        if (!m_reading)
            return false;
        m_reading->readNowIfShort();
        return m_reading->reading().isDialogueLine(int(line));
    };
    const auto isGoto = [](const TypingPlace &place) {
        return place.kind == TypingPlace::Reference
            && (place.place == ScriptReference::Goto || place.place == ScriptReference::DelayedGoto);
    };
    const auto placeOf = [&inDialogue](const QByteArray &text, bool gotoOnly) {
        TypingPlace place = typingPlaceOf(text, false);
        const bool wanted =
            !gotoOnly || place.place == ScriptReference::Goto || place.place == ScriptReference::DelayedGoto;
        if (place.kind == TypingPlace::Reference && (!wanted || (place.place != ScriptReference::Choice && inDialogue())))
            place = wanted ? typingPlaceOf(text, true) : TypingPlace();
        return place;
    };
    const TypingPlace typing = utf8.contains('@') || utf8.contains('[') ? placeOf(utf8, false) : TypingPlace();
    // After "GOTO " the labels come with their "@".
    const TypingPlace afterBlank =
        typing.kind == TypingPlace::None && ch == ' ' ? placeOf(utf8 + '@', true) : TypingPlace();

    QRegularExpressionMatch match;
    if (typing.kind == TypingPlace::Reference) {
        const QString typed = QString::fromUtf8(utf8.mid(typing.typedFrom));
        show(narrowed(labels(), typed, false), typed);
    } else if (isGoto(afterBlank)) {
        QStringList entries;
        for (const QString &name : labels())
            entries << QLatin1Char('@') + name;
        show(entries.mid(0, ListLimit), QString());
    } else if (typing.kind == TypingPlace::CallPath) {
        const QString typed = QString::fromUtf8(utf8.mid(typing.typedFrom));
        show(narrowed(files(ch == '['), typed, false), typed);
    } else if (m_help && (match = command.match(before)).hasMatch() && match.captured(1).size() >= CommandLetters) {
        QStringList commands = m_help->commands();
        commands.sort();
        // Each command with its help line; a choice puts the command's name only.
        QStringList entries;
        for (const QString &name : narrowed(commands, match.captured(1), true))
            entries << name + QLatin1Char(' ') + m_help->listLine(name);
        show(entries, match.captured(1), true);
    } else if (m_sci->SendScintilla(Sc::SCI_AUTOCACTIVE) && property("zorShown").toBool()) {
        m_sci->SendScintilla(Sc::SCI_AUTOCCANCEL);
    }
}

void ScriptCompletion::updateArgumentTip(const QString &before, long lineStart)
{
    // The command at the line's start ("!" and an object's prefix aside), a blank, and what has
    // been typed of its arguments.
    static const QRegularExpression command(
        QStringLiteral("^(\\s*!?(?:[A-Za-z_][A-Za-z0-9_]*\\.)?)([A-Za-z_][A-Za-z0-9_]*)[ \\t]+(.*)$"));
    const QRegularExpressionMatch match = m_help ? command.match(before) : QRegularExpressionMatch();
    const CommandEntry *entry = match.hasMatch() ? m_help->entry(match.captured(2)) : nullptr;
    if (!entry) {
        if (m_tipShown && m_sci->SendScintilla(Sc::SCI_CALLTIPACTIVE))
            m_sci->SendScintilla(Sc::SCI_CALLTIPCANCEL);
        m_tipShown = false;
        return;
    }
    // The argument being typed: the words done so far, or the next one after a blank.
    const QString typed = match.captured(3);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const qsizetype done = typed.split(blanks, Qt::SkipEmptyParts).size();
    const bool afterBlank = typed.isEmpty() || typed.back() == u' ' || typed.back() == u'\t';
    int argument = int(afterBlank ? done : done - 1);
    if (entry->lastTakesRest())
        argument = qMin(argument, int(entry->arguments.size()) - 1);
    m_tipArgument = argument;
    const QString tip = entry->summary();
    const QByteArray tipBytes = tip.toUtf8();
    const long wordAt = lineStart + long(match.captured(1).toUtf8().size());
    if (!m_tipShown || !m_sci->SendScintilla(Sc::SCI_CALLTIPACTIVE) || m_tipText != tip) {
        m_sci->SendScintilla(Sc::SCI_CALLTIPSHOW, static_cast<unsigned long>(wordAt), tipBytes.constData());
        m_tipText = tip;
        m_tipShown = true;
    }
    int start = 0, end = 0;
    if (entry->argumentSpan(argument, &start, &end))
        m_sci->SendScintilla(Sc::SCI_CALLTIPSETHLT, static_cast<unsigned long>(tip.left(start).toUtf8().size()),
                             long(tip.left(end).toUtf8().size()));
    else
        m_sci->SendScintilla(Sc::SCI_CALLTIPSETHLT, 0UL, 0L);
}

void ScriptCompletion::show(const QStringList &entries, const QString &typed, bool commands)
{
    m_commands = commands;
    if (entries.isEmpty()) {
        if (m_sci->SendScintilla(Sc::SCI_AUTOCACTIVE))
            m_sci->SendScintilla(Sc::SCI_AUTOCCANCEL);
        return;
    }
    // Only a choice inserts: neither a single entry nor a typed character takes one.
    m_sci->SendScintilla(Sc::SCI_AUTOCSETCHOOSESINGLE, 0UL);
    m_sci->SendScintilla(Sc::SCI_AUTOCSETFILLUPS, 0UL, "");
    m_sci->SendScintilla(Sc::SCI_AUTOCSETIGNORECASE, 1UL);
    // The separator and order hold for this list only; the editor's own word list uses blanks.
    const long separator = m_sci->SendScintilla(Sc::SCI_AUTOCGETSEPARATOR);
    const long order = m_sci->SendScintilla(Sc::SCI_AUTOCGETORDER);
    m_sci->SendScintilla(Sc::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(Separator));
    m_sci->SendScintilla(Sc::SCI_AUTOCSETORDER, 1UL); // sorted by the component
    const QByteArray list = entries.join(QLatin1Char(Separator)).toUtf8();
    // A user list: the list is narrowed here by what entries contain (the component would look
    // only for entries starting with the typed text), and a choice replaces the typed text here.
    m_typedBytes = int(typed.toUtf8().size());
    m_sci->SendScintilla(Sc::SCI_USERLISTSHOW, static_cast<unsigned long>(ListType), list.constData());
    m_sci->SendScintilla(Sc::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(separator));
    m_sci->SendScintilla(Sc::SCI_AUTOCSETORDER, static_cast<unsigned long>(order));
    setProperty("zorShown", true);
}
