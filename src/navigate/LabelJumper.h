/** @file LabelJumper.h
 *  Jumping from a label reference to its label (F12 or Ctrl+click) and back (Alt+Left), with a
 *  short history of where each jump started. A reference leads where the label resolution says
 *  (LabelResolver): its own block, its file, the blocks its "#CALL"s bring in, the files that call
 *  its block; a label in another file, and the "#CALL" line itself, lead into that file, which the
 *  owner opens. One per editing component. */
#pragma once

#include "script/LabelResolver.h"
#include "script/ScriptFileCache.h"
#include "script/ScriptPointer.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class LabelOutline;
class QsciScintillaBase;

/// Where the label under a place of a document is: what a jump goes to and what the references
/// and renaming look for.
struct LabelTarget {
    LabelSite::Kind kind = LabelSite::None;
    bool here = false; ///< a label of the document itself
    QString path;      ///< Section: the label's file; Called: the file the #CALL names (empty: none)
    int line = -1;     ///< Section: the label's line
    QString label;     ///< Section: its name after the "@" as its section writes it; else as written at the place
    QString written;   ///< the name with its "@"s as the place writes it ("@main", "@@名字")
    QString callPath;  ///< Called: the #CALL's path as written
    bool pointsAtLabel = false; ///< the place is a label, a reference or a #CALL
};

class LabelJumper : public QObject
{
    Q_OBJECT

public:
    static constexpr int HistoryLength = 50;

    /// Jumps in a component's document by its reading.
    LabelJumper(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent = nullptr);

    /// Where the document's file is (empty for a new one): #CALL paths start from its script folder.
    void setPathSource(std::function<QString()> source) { m_pathSource = std::move(source); }
    /// The open documents' texts, asked when a jump needs other files.
    void setTextsSource(std::function<ScriptTexts()> source) { m_textsSource = std::move(source); }

    /// Jumps from the reference at the caret; false (and a notice) when there is none to follow.
    bool jumpFromCaret();
    /// Jumps from the reference or #CALL at a document position.
    bool jumpFrom(long position);
    /// Moves to the label at line (one file may define a label in several blocks), else to the label
    /// a #CALL of labelText would enter; false and a notice when the document has none.
    bool showLabel(int line, const QString &labelText);
    /// Moves to a line (a label chosen by its name), remembering the caret's place for goBack().
    void showLine(int line);
    /// Goes back to where the last jump started; false when there is none.
    bool goBack();
    int historySize() const { return int(m_origins.size()); }

    /// Runs then once the document's reading is current: at once for a short document or one
    /// already read, else after reading it in slices between events.
    void whenReadable(const std::function<void()> &then);
    /// What the document position points at, by the current reading.
    ScriptPointer pointerAt(long position) const;
    /// Where the label, reference or #CALL at a position leads, by the current reading.
    LabelTarget targetAt(long position) const;
    /// What to say about a place whose label is not in the scripts: the labels the server answers
    /// itself ("@exit", "@buy") lead somewhere all the same.
    static QString unresolvedNotice(const LabelTarget &target);

signals:
    /// A short text to show at position ("未找到标签 @name", "未找到文件 \a.txt").
    void notice(const QString &text, long position);
    /// A jump leads into another file: the owner opens it and calls showLabel on its component.
    void fileJumpRequested(const QString &path, int line, const QString &labelText);
    /// A jump started here (its place is in this component's history).
    void jumped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Whether the document's reading is current, after reading a short document at once.
    bool readingReady();
    /// Reads a large document in slices between events, then runs then.
    void afterReading(const std::function<void()> &then);
    bool jumpFromRead(long position);
    bool showLabelRead(int line, const QString &labelText);
    void remember(long position);
    QString path() const { return m_pathSource ? m_pathSource() : QString(); }

    QPointer<QsciScintillaBase> m_sci;
    QPointer<LabelOutline> m_reading;
    QVector<long> m_origins;
    std::function<QString()> m_pathSource;
    std::function<ScriptTexts()> m_textsSource;
    QMetaObject::Connection m_pending;
};
