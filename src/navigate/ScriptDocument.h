/** @file ScriptDocument.h
 *  The script services of one open document: its one reading, kept current in slices
 *  (LabelOutline), and the label jumps, completion and check that work on it. The document owns
 *  it; each service is made when first asked for and lives as long as the document. */
#pragma once

#include <QObject>
#include <QPointer>

class OpenDocumentCheck;
class LabelJumper;
class LabelOutline;
class QsciScintillaBase;
class ScriptCompletion;

class ScriptDocument : public QObject
{
    Q_OBJECT

public:
    explicit ScriptDocument(QsciScintillaBase *sci, QObject *parent = nullptr);
    ScriptDocument(const ScriptDocument &) = delete;
    ScriptDocument &operator=(const ScriptDocument &) = delete;

    QsciScintillaBase *editor() const;
    /// The document's reading that the outline, jumps, references, renaming, completion and the
    /// map share; it reads only while wanted or asked.
    LabelOutline *reading();
    LabelJumper *jumper();
    ScriptCompletion *completion();
    OpenDocumentCheck *check();
    /// Tells the reading of a change of the text, also one the component did not report.
    void textChanged();

private:
    QPointer<QsciScintillaBase> m_sci;
    LabelOutline *m_reading = nullptr;
    LabelJumper *m_jumper = nullptr;
    ScriptCompletion *m_completion = nullptr;
    OpenDocumentCheck *m_check = nullptr;
};
