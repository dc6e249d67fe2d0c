/** @file PreviewHost.h
 *  The dialogue preview as the program sees it. The preview window and the web engine it needs
 *  are a library of the program that loads when the preview is first opened, so a start and
 *  everything else go without the engine's libraries; the program talks to it only through the
 *  interfaces here. */
#pragma once

#include "PreviewWalkHost.h"

#include <QByteArray>
#include <QString>
#include <QtPlugin>

class QDialog;
class QWidget;
class UserPrompt;

/// The document a preview works on: its selection, written back when the user confirms.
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

/// What the preview library offers.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    /// A new preview window over selection (which must outlive it), its page read from folder;
    /// walk is what the walk through the conversation may ask of the program, prompt asks the
    /// user's questions (the library keeps no prompt of its own).
    virtual QDialog *createPreview(PreviewSelection *selection, const PreviewWalkHost &walk, UserPrompt *prompt,
                                   QWidget *parent, const QString &folder) = 0;
};

#define PreviewHost_iid "org.zoreditor.PreviewHost/2"
Q_DECLARE_INTERFACE(PreviewHost, PreviewHost_iid)

/// The preview library, loaded on the first call; nullptr when it cannot be loaded, with the
/// reason in *error.
PreviewHost *LoadPreviewHost(QString *error = nullptr);
