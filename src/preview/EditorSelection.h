/** @file EditorSelection.h
 *  A document editor's selection as the preview works on it. */
#pragma once

#include "PreviewSelection.h"

class clsScintilla;

class EditorSelection : public PreviewSelection
{
public:
    explicit EditorSelection(clsScintilla *editor) : m_editor(editor) {}

    QString selectedText() const override;
    int selectionLine() const override;
    QByteArray documentText() const override;
    QString lineEnd() const override;
    void replaceSelection(const QString &text) override;

private:
    clsScintilla *m_editor;
};
