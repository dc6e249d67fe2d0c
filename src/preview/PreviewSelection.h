/** @file PreviewSelection.h
 *  The document a preview works on, as the preview sees it: its selection, written back when the
 *  user confirms. */
#pragma once

#include <QByteArray>
#include <QString>

class PreviewSelection
{
public:
    virtual ~PreviewSelection() = default;
    virtual QString selectedText() const = 0;
    /// The line the selection starts on, counted from 0.
    virtual int selectionLine() const = 0;
    /// The whole document as UTF-8, as the editor holds it now.
    virtual QByteArray documentText() const = 0;
    /// The document's line end ("\r\n", "\n" or "\r"), for written-back text that has none of its own.
    virtual QString lineEnd() const = 0;
    /// Replaces the selection with text.
    virtual void replaceSelection(const QString &text) = 0;
};
