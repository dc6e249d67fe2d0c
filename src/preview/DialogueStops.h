/** @file DialogueStops.h
 *  Where a choice of the dialogue leads, as the player walks it: the label the choice names, found
 *  as the server finds it (LabelResolver: letter case aside, with arguments, the choice's own
 *  block first, through "#CALL" into a block of another file, back to the file that called the
 *  block), and the dialogue of that label's section: its "#SAY" and "#ELSESAY" blocks and the lines
 *  written directly after the label. A section without dialogue that the server routes on (its
 *  "#ACT" ends in "GOTO @x", or it is a single "#CALL" line) is passed through. No widgets. */
#pragma once

#include "platform/RegularFile.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptReader.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

/// One dialogue block of a section: what the preview shows when it alone is selected.
struct SayBlock {
    QString caption; ///< "条件成立" (a #SAY after #IF), "条件不成立" (#ELSESAY), "对话" (a #SAY alone, or
                     ///< lines written directly after the label)
    QString text;    ///< from its "#SAY" or "#ELSESAY" line (or its first line of dialogue) to the next
                     ///< command or label, LF between lines
    int line = 0;    ///< of its "#SAY" or "#ELSESAY" line, or its first line, counted from 0
    bool operator==(const SayBlock &o) const { return caption == o.caption && text == o.text && line == o.line; }
};

/// A label the walk came to.
struct DialogueStop {
    QString name;  ///< as the walk shows it: "@buy", the section's own spelling where found
    QString path;  ///< the file of the label's section; empty for a document without a file
    int line = -1; ///< of the label line; -1 where the label was not found
    QVector<SayBlock> blocks;
    bool serverAnswered = false; ///< not in the script, answered by the server ("@exit", "@buy")
    /// The labels passed through on the way, each with how it went on: "@领奖 #CALL", "@领奖励 GOTO".
    QStringList passed;
    /// The files the stop's block runs in, the nearest first: its references to labels of the
    /// file that called it are looked for there.
    QStringList callers;
    bool found() const { return line >= 0; }
    /// The name as the walk's path shows it, with the labels passed through and how:
    /// "@领奖（#CALL） → @领奖励（GOTO） → @领完".
    QString shownName() const;
};

/// The dialogue blocks of a section of a UTF-8 text, from its reading and its lines.
QVector<SayBlock> SayBlocksOf(const QByteArray &utf8, const QVector<ScriptLineSpan> &lines,
                              const ScriptReading &reading, int section);

class DialogueWalker
{
public:
    /// Gives a file's UTF-8 text: an open document's as the editor holds it, else the disk's.
    using TextSource = std::function<FileProblem(const QString &path, QByteArray &utf8)>;

    explicit DialogueWalker(TextSource texts) : m_texts(std::move(texts)) {}
    /// A file read already (the document the walk started in): the walk takes it as it is and
    /// never reads that file again.
    void setKnown(std::shared_ptr<const ScriptFileCache::Script> script) { m_known = std::move(script); }

    /// Where the choice label (what follows the "@" of "<text/@label>") leads from the stop where
    /// it is written (its file's text is utf8).
    DialogueStop follow(const DialogueStop &from, const QByteArray &utf8, const QString &label) const;
    /// The same from a file without a stop (the choice read outside any section).
    DialogueStop follow(const QString &path, const QByteArray &utf8, const QString &label) const;

    /// Labels passed through at most on one step of the walk.
    static constexpr int PassLimit = 16;

    /// The stop of the section that holds line of a text: where a walk starts.
    static DialogueStop stopAt(const QString &path, const QByteArray &utf8, int line);
    static DialogueStop stopAt(const ScriptFileCache::Script &script, int line);

private:
    TextSource m_texts;
    std::shared_ptr<const ScriptFileCache::Script> m_known;
};
