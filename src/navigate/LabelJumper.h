/** @file LabelJumper.h
 *  Jumping from a label reference to its label (F12 or Ctrl+click) and back (Alt+Left), with a
 *  short history of where each jump started. A reference names its label as the server finds it
 *  (see LabelIndex.h); a label that a "#CALL" brings in, and the "#CALL" line itself, lead into the
 *  called file of the script folder, which the owner opens. One per editing component. */
#pragma once

#include "ScriptPointer.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class QsciScintillaBase;

class LabelJumper : public QObject
{
    Q_OBJECT

public:
    static constexpr int HistoryLength = 50;

    /// The jumper of a component, made on first use; it lives as long as the component.
    static LabelJumper *of(QsciScintillaBase *sci);

    /// Where the document's file is (empty for a new one): #CALL paths start from its script folder.
    void setPathSource(std::function<QString()> source) { m_pathSource = std::move(source); }

    /// Jumps from the reference at the caret; false (and a notice) when there is none to follow.
    bool jumpFromCaret();
    /// Jumps from the reference or #CALL at a document position.
    bool jumpFrom(long position);
    /// Moves to the label a #CALL names (the text after its "@"); false and a notice when the
    /// document has none of that name.
    bool showLabel(const QString &labelText);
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
    /// What to say about a reference that names no label of the script: the labels the server
    /// answers itself ("@exit", "@buy") lead somewhere all the same.
    static QString unresolvedNotice(const ScriptReference &reference);

signals:
    /// A short text to show at position ("未找到标签 @name", "未找到文件 \a.txt").
    void notice(const QString &text, long position);
    /// A jump leads into another file: the owner opens it and calls showLabel on its component.
    void fileJumpRequested(const QString &path, const QString &labelText);
    /// A jump started here (its place is in this component's history).
    void jumped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelJumper(QsciScintillaBase *sci);
    /// Whether the document's reading is current, after reading a short document at once.
    bool readingReady();
    /// Reads a large document in slices between events, then runs then.
    void afterReading(const std::function<void()> &then);
    bool jumpFromRead(long position);
    bool showLabelRead(const QString &labelText);
    bool followCall(const QString &callPath, const QString &labelText, long position);
    void remember(long position);

    QPointer<QsciScintillaBase> m_sci;
    QVector<long> m_origins;
    std::function<QString()> m_pathSource;
    QMetaObject::Connection m_pending;
};
