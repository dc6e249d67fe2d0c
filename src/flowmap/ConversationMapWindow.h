/** @file ConversationMapWindow.h
 *  "对话流程图": the map of a script's conversation beside its document. Graphviz lays it out in a
 *  child process that "停止" and closing the window end; a script of many labels shows the labels
 *  around the caret's label instead of the whole script. Saves the map as SVG or PNG. */
#pragma once

#include "ConversationGraph.h"
#include "GraphDot.h"

#include <QDialog>

class LabelNeighbourhood;
class ConversationMapView;
class GraphvizJob;
class QLabel;
class QPushButton;

class ConversationMapWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationMapWindow)

public:
    /// Above this many labels the map shows the labels around the caret's label. Measured with
    /// zor_flowmap_bench: a tree of 500 labels lays out in a quarter second, but labels whose
    /// choices also lead back (to "@main", to earlier labels) take 2.4 s at 100, 10 s at 200 and
    /// over a minute at 300.
    static constexpr int WholeScriptLimit = 100;
    /// How far around the caret's label a large script's map reaches, and how many boxes at most.
    static constexpr int StepsAround = 3;
    static constexpr int BoxesAround = 60;

    explicit ConversationMapWindow(QWidget *parent = nullptr);
    ~ConversationMapWindow() override;

    /// Maps a script from its reading; caretLine chooses the centre of a large script's map.
    /// With the script's path and its neighbourhood, references into other files lead to their labels.
    void showScript(const QString &title, const ScriptReading &reading, int caretLine, const QString &path = QString(),
                    const LabelNeighbourhood *around = nullptr);

    const ConversationGraph &graph() const { return m_shown; }
    ConversationMapView *view() const { return m_view; }
    GraphvizJob *job() const { return m_job; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *saveButton() const { return m_save; }
    QString status() const;
    bool isLaidOut() const { return m_layout.isValid(); }

signals:
    /// A box of a label was clicked: the label's line.
    void labelClicked(int line);
    /// A box of a label was double-clicked.
    void previewRequested(int line);
    /// A layout was shown or failed.
    void layoutDone();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    enum class Waiting { Nothing, Layout, Picture };
    void startLayout();
    void laidOut(const QByteArray &json);
    void save();
    void pictureMade(const QByteArray &picture);
    void setStatus(const QString &text);
    QByteArray dotText() const;

    ConversationMapView *m_view;
    GraphvizJob *m_job;
    QLabel *m_status;
    QPushButton *m_stop;
    QPushButton *m_save;
    ConversationGraph m_shown;
    GraphLayout m_layout;
    int m_centre = -1;
    QString m_summary;
    Waiting m_waiting = Waiting::Nothing;
    QString m_savePath;
};
