/** @file EditorSelection.cpp
 *  A document editor's selection as the preview works on it. */
#include "EditorSelection.h"

#include "editor/clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

QString EditorSelection::selectedText() const { return m_editor->SelText(); }

int EditorSelection::selectionLine() const
{
    // The selection start is a document position; SCI_LINEFROMPOSITION turns it into the line that
    // holds it, counted from 0 as selectionLine promises.
    const long start = m_editor->SendEditor(QsciScintillaBase::SCI_GETSELECTIONSTART, 0);
    return int(m_editor->SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
}

QByteArray EditorSelection::documentText() const { return m_editor->Text().toUtf8(); }

QString EditorSelection::lineEnd() const
{
    // Maps the editor's end-of-line mode to the text written back; any mode other than CR or LF,
    // the CRLF mode among them, gives "\r\n".
    switch (m_editor->SendEditor(QsciScintillaBase::SCI_GETEOLMODE, 0)) {
    case QsciScintillaBase::SC_EOL_CR: return QStringLiteral("\r");
    case QsciScintillaBase::SC_EOL_LF: return QStringLiteral("\n");
    default: return QStringLiteral("\r\n");
    }
}

void EditorSelection::replaceSelection(const QString &text) { m_editor->SelText(text); }
