/** @file ZorForm.h
 *  The dialogue preview: shows the selected "#SAY" text as the game's dialogue box, re-rendered on
 *  every edit of an editable copy, and writes the edited copy back over the selection. */
#pragma once

#include "DialogueStops.h"
#include "PreviewWalkHost.h"

#include <QDialog>
#include <QTimer>
#include <QVector>

template<typename T>
class QFutureWatcher;

class DButton;
class DialogueBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTabBar;
class QPlainTextEdit;
class PreviewSelection;

class ZorForm : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZorForm)

public:
    /// A preview of selection (which must outlive the window); the page is read from folder (the
    /// program folder's "TEMP" when empty).
    explicit ZorForm(PreviewSelection *selection, QWidget *parent = nullptr, const QString &folder = QString());
    ~ZorForm() override;

    /// The program around the preview, for walking the conversation across files; without one the
    /// walk stays in the opened document.
    void SetWalkHost(const PreviewWalkHost &host) { m_host = host; }

    // The controls, for the host and tests.
    QFrame *Image1() const { return m_image1; }
    /// The dialogue box, standing where a browser control stood.
    DialogueBox *WebBrowser1() const { return m_webBrowser1; }
    QGroupBox *Frame1() const { return m_frame1; }
    QPlainTextEdit *Text1() const { return m_text1; }
    DButton *Command1() const { return m_command1; }
    DButton *Command3() const { return m_command3; }
    DButton *BackButton() const { return m_back; }
    DButton *ShowInEditorButton() const { return m_showInEditor; }
    QLabel *Breadcrumbs() const { return m_crumbs; }
    QTabBar *BlockTabs() const { return m_blockTabs; }
    /// The labels walked so far, the opened block's first.
    QVector<DialogueStop> Walk() const;

    /// Whether the box is ready and the selection taken into Text1.
    bool IsShowing() const { return m_showing; }
    /// Renders of the script box's text that reached the box so far.
    int RenderCount() const { return m_renderCount; }
    /// Whether a render is on its way to the page, or the text changed since the last one.
    bool IsRenderPending() const { return m_renderBusy || m_renderWanted; }

signals:
    /// The box is ready and Text1 holds the selection.
    void Showing();
    /// The box shows the text the script box held when this render started.
    void Rendered();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void WebBrowser1_DocumentComplete();
    void Text1_Change();
    void Command1_Click();
    void Command3_Click();
    void followChoice(const QString &label);
    void goBack();
    void showInEditor();
    void showWalkStep();
    void showBlock(int index);
    void writeBack();
    FileProblem textOf(const QString &path, QByteArray &utf8) const;
    void startRender();
    void showConverted(const QString &html);
    void renderDone();

    PreviewSelection *m_selection;
    QString m_folder;
    QFrame *m_image1;
    DialogueBox *m_webBrowser1;
    QGroupBox *m_frame1;
    QPlainTextEdit *m_text1;
    DButton *m_command1;
    DButton *m_command3;
    DButton *m_back;
    DButton *m_showInEditor;
    QLabel *m_crumbs;
    QTabBar *m_blockTabs;
    PreviewWalkHost m_host;
    struct WalkStep {
        DialogueStop stop;
        int block = 0;
    };
    QVector<WalkStep> m_walk; ///< the opened block first, then each label walked to
    /// The document the preview was opened on, read once when it opens: the preview is modal, so
    /// the document stays as read while a person walks.
    std::shared_ptr<const ScriptFileCache::Script> m_document;
    QString m_originalText; ///< the opened block as the selection gave it
    QString m_openedText;   ///< the opened block as edited, while the walk is elsewhere
    QString m_pageMessage;  ///< shown in the box instead of a dialogue ("未找到标签 @name")
    QString m_lineEnd;
    bool m_showing = false;
    bool m_centred = false;
    QTimer m_renderTimer;
    QFutureWatcher<QString> *m_conversion;
    bool m_renderBusy = false;   ///< a render is being converted or laid out
    bool m_renderWanted = false; ///< the text changed since the last render started
    bool m_closing = false;
    int m_renderCount = 0;
};
