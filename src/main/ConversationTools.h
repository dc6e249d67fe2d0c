/** @file ConversationTools.h
 *  The main window's side of walking a conversation: what the preview asks of the program (the
 *  open documents' text, showing a label in its document) and the "对话流程图" map of the active
 *  script, whose boxes move the caret and open the preview. */
#pragma once

#include "flowmap/ConversationMapWindow.h"
#include "preview/PreviewWalkHost.h"

#include <QObject>
#include <QPointer>

class frmDoc;
class frmMain;

class ConversationTools : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationTools)

public:
    explicit ConversationTools(frmMain *main);

    /// What a preview opened on doc may ask of the program.
    PreviewWalkHost walkHost(frmDoc *doc);
    /// "对话流程图": the map of the active document's script.
    void ShowMap();
    /// The map window while it is open.
    ConversationMapWindow *mapWindow() const { return m_map; }

private:
    frmDoc *documentOfFile(const QString &path) const;
    void showDocument(frmDoc *doc);
    void moveCaretTo(int line);
    void previewAt(int line);

    frmMain *m_main;
    QPointer<ConversationMapWindow> m_map;
    QPointer<frmDoc> m_mapDocument;
};
