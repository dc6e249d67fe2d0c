/** @file ConversationMapWindow.cpp
 *  The conversation map's window. */
#include "ConversationMapWindow.h"

#include "platform/ChineseFace.h"
#include "ConversationMapView.h"
#include "platform/FileName.h"
#include "GraphvizJob.h"
#include "script/ScriptReader.h"
#include "prompt/UserPrompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

// The view and the job are children of the dialog, so they are deleted with it.
ConversationMapWindow::ConversationMapWindow(QWidget *parent)
    : QDialog(parent),
      m_view(new ConversationMapView(this)),
      m_job(new GraphvizJob(this))
{
    setWindowTitle(QStringLiteral("对话流程图"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(820, 600);

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stop = new QPushButton(QStringLiteral("停止(&S)"), this);
    // Stop stays disabled until a job runs, and Save stays disabled until a layout is shown.
    m_stop->setEnabled(false);
    m_save = new QPushButton(QStringLiteral("保存图片(&A)..."), this);
    m_save->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // With autoDefault off, Enter in the dialog presses none of these buttons.
    close->setAutoDefault(false);
    m_stop->setAutoDefault(false);
    m_save->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_status, 1);
    bar->addWidget(m_stop);
    bar->addWidget(m_save);
    bar->addWidget(close);
    auto *legend = new QLabel(
        QStringLiteral("实线：选项　虚线：GOTO　粗线：#"
                       "CALL　红色虚框：没有标签到达　红框：未找到的标签　灰框：服务器处理的标签（如 @exit）"),
        this);
    legend->setStyleSheet(QStringLiteral("color: #606060"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addWidget(legend);

    // Resetting m_waiting makes the finished and failed handlers ignore any late output. Save
    // comes back only if a layout is already shown, and layoutDone is emitted whichever job was
    // stopped.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_job->stop();
        m_waiting = Waiting::Nothing;
        m_stop->setEnabled(false);
        m_save->setEnabled(m_layout.isValid());
        setStatus(QStringLiteral("已停止。"));
        emit layoutDone();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // m_waiting is read and reset before dispatching. Output that arrives while waiting for
    // Nothing, for example after Stop, is dropped.
    connect(m_job, &GraphvizJob::finished, this, [this](const QByteArray &output) {
        const Waiting waited = m_waiting;
        m_waiting = Waiting::Nothing;
        m_stop->setEnabled(false);
        if (waited == Waiting::Layout)
            laidOut(output);
        else if (waited == Waiting::Picture)
            pictureMade(output);
    });
    // layoutDone is emitted only when a layout failed; a failed picture only shows the message.
    connect(m_job, &GraphvizJob::failed, this, [this](const QString &text) {
        const Waiting waited = m_waiting;
        m_waiting = Waiting::Nothing;
        m_stop->setEnabled(false);
        m_save->setEnabled(m_layout.isValid());
        setStatus(text);
        if (waited == Waiting::Layout)
            emit layoutDone();
    });
    // node indexes m_shown, the graph the view was given. Only a Label node's line is sent;
    // Called, Missing and Server boxes emit nothing.
    connect(m_view, &ConversationMapView::nodeClicked, this, [this](int node) {
        const MapNode &n = m_shown.nodes.at(node);
        if (n.kind == MapNode::Label)
            emit labelClicked(n.line);
    });
    connect(m_view, &ConversationMapView::nodeDoubleClicked, this, [this](int node) {
        const MapNode &n = m_shown.nodes.at(node);
        if (n.kind == MapNode::Label)
            emit previewRequested(n.line);
    });
}

// The child process is ended before the job is deleted with the dialog.
ConversationMapWindow::~ConversationMapWindow() { m_job->stop(); }

void ConversationMapWindow::showScript(const QString &title, const ScriptReading &reading, int caretLine,
                                       const QString &path, const LabelNeighbourhood *around)
{
    setWindowTitle(QStringLiteral("对话流程图 - ") + title);
    const ConversationGraph whole = BuildConversationGraph(reading, path, around);
    const int labels = whole.labelCount();
    m_centre = -1;
    // The around() result lists the centre first, so the centre becomes node 0 of m_shown; that is
    // why m_centre is 0 and first().name names it. For example, 150 labels with the caret inside
    // @shop show at most 60 nodes within 3 steps of @shop. A caret outside any label centres on
    // node 0.
    if (labels > WholeScriptLimit) {
        int centre = whole.nodeAtLine(caretLine);
        if (centre < 0)
            centre = 0;
        m_shown = whole.subgraph(whole.around(centre, StepsAround, BoxesAround));
        m_centre = 0;
        m_summary = QStringLiteral("共 %1 个标签，显示 %2 周围 %3 步内的 %4 个")
                        .arg(labels)
                        .arg(m_shown.nodes.first().name)
                        .arg(StepsAround)
                        .arg(m_shown.labelCount());
    } else {
        m_shown = whole;
        // For a small script, the caret's node or -1 is used, and -1 means no highlight and no
        // scroll.
        m_centre = whole.nodeAtLine(caretLine);
        m_summary = QStringLiteral("共 %1 个标签").arg(labels);
    }
    int unreachable = 0;
    // Only the shown nodes are counted; each true flag adds 1.
    for (const MapNode &n : m_shown.nodes)
        unreachable += n.unreachable;
    if (unreachable > 0)
        m_summary += QStringLiteral("，%1 个没有标签到达").arg(unreachable);
    startLayout();
}

QString ConversationMapWindow::status() const { return m_status->text(); }

void ConversationMapWindow::setStatus(const QString &text) { m_status->setText(text); }

QByteArray ConversationMapWindow::dotText() const
{
    // The box sizes come from the view's own font metrics, so the DOT boxes fit the drawn text.
    // The same text is built for the layout and for the saved picture.
    const ConversationMapView *view = m_view;
    return GraphToDot(m_shown, m_view->boxFont().families().value(1, m_view->boxFont().family()),
                      [view](const MapNode &n) { return view->boxSize(n); });
}

void ConversationMapWindow::startLayout()
{
    // The old layout is dropped first, so isLaidOut is false and Save stays off while Graphviz
    // works.
    m_layout = GraphLayout();
    m_view->clearGraph();
    m_save->setEnabled(false);
    // With no nodes, no process starts, but layoutDone is still emitted so anyone waiting goes on.
    if (m_shown.nodes.isEmpty()) {
        setStatus(QStringLiteral("这个脚本没有标签。"));
        emit layoutDone();
        return;
    }
    setStatus(m_summary + QStringLiteral("；正在布局..."));
    m_waiting = Waiting::Layout;
    m_stop->setEnabled(true);
    // The "json0" output gives positions and sizes, which ReadJsonLayout reads back.
    m_job->start(dotText(), QStringLiteral("json0"));
}

void ConversationMapWindow::laidOut(const QByteArray &json)
{
    m_layout = ReadJsonLayout(json, m_shown);
    // The layout is invalid when the bounding box is unreadable or some node has no position.
    if (!m_layout.isValid()) {
        setStatus(QStringLiteral("Graphviz 的布局无法读取。"));
        emit layoutDone();
        return;
    }
    m_view->showGraph(m_shown, m_layout, m_centre);
    m_save->setEnabled(true);
    setStatus(m_summary + QStringLiteral("。单击方框转到标签，双击模拟显示。"));
    emit layoutDone();
}

void ConversationMapWindow::save()
{
    const QString path = UserPrompt::current().saveFileName(QStringLiteral("保存流程图"),
                                                            QStringLiteral("SVG 图片 (*.svg);;PNG 图片 (*.png)"),
                                                            QStringLiteral("对话流程图.svg"));
    // An empty path means the dialog was cancelled, and nothing changes.
    if (path.isEmpty())
        return;
    m_savePath = path;
    m_waiting = Waiting::Picture;
    m_stop->setEnabled(true);
    m_save->setEnabled(false);
    setStatus(QStringLiteral("正在生成图片..."));
    // The format follows the extension. ".png" in any case gives PNG and anything else gives SVG;
    // for example, "map.PNG" gives PNG and "map.jpg" gives SVG.
    m_job->start(dotText(),
                 path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? QStringLiteral("png")
                                                                           : QStringLiteral("svg"));
}

void ConversationMapWindow::pictureMade(const QByteArray &picture)
{
    // Save is enabled again first, so another attempt is possible after a failed write.
    m_save->setEnabled(true);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(m_savePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() || !file.commit()) {
        setStatus(m_summary);
        UserPrompt::current().message(
            QStringLiteral("无法保存图片 %1\r\n%2").arg(FileNameForDisplay(m_savePath), file.errorString()),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    setStatus(QStringLiteral("已保存 %1").arg(FileNameForDisplay(m_savePath)));
}

void ConversationMapWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the child process so that it does not outlive the window.
    m_job->stop();
    QDialog::closeEvent(event);
}

void ConversationMapWindow::done(int result)
{
    // The Close button's reject also comes here. Clearing m_waiting drops any output still on its
    // way.
    m_job->stop();
    m_waiting = Waiting::Nothing;
    QDialog::done(result);
}
