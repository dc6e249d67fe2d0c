/** @file GraphvizJob.cpp
 *  Graphviz's dot as a child process. */
#include "GraphvizJob.h"

#include <QStandardPaths>

// The job owns each QProcess it starts as a child object. At most one process is current at a
// time, and that process is the one held in m_process.
GraphvizJob::GraphvizJob(QObject *parent) : QObject(parent) {}

// Stopping here means a running dot never reports to a destroyed job, because stop() disconnects
// the process before killing it.
GraphvizJob::~GraphvizJob() { stop(); }

// findExecutable searches the PATH and gives an empty string when no "dot" is found, which start()
// reports as a failure.
QString GraphvizJob::dotProgram() { return QStandardPaths::findExecutable(QStringLiteral("dot")); }

void GraphvizJob::start(const QByteArray &dot, const QString &format)
{
    // Any earlier process is dropped silently, so only the newest request can emit finished or
    // failed.
    stop();
    const QString program = dotProgram();
    if (program.isEmpty()) {
        emit failed(QStringLiteral("未找到 Graphviz 的 dot 程序，无法绘制流程图。请安装 graphviz。"));
        return;
    }
    m_process = new QProcess(this);
    // The lambdas capture this pointer to compare it with m_process. Once stop() or a later
    // start() has replaced the process, its late signals are ignored.
    QProcess *process = m_process;
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process == m_process)
            ended(code, status);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only FailedToStart is handled here. For a crash, QProcess also emits finished, and
        // ended() turns that into failed.
        if (process != m_process || error != QProcess::FailedToStart)
            return;
        // The member is cleared before emitting, so a slot on failed may call start() again at
        // once.
        m_process = nullptr;
        process->deleteLater();
        emit failed(QStringLiteral("无法启动 Graphviz 的 dot 程序。"));
    });
    // Only the format is passed on the command line; the graph goes in on standard input.
    process->start(program, {QStringLiteral("-T") + format});
    // QProcess buffers this until the child has started. Closing the write channel ends dot's
    // input, so it can lay out and exit.
    process->write(dot);
    process->closeWriteChannel();
}

void GraphvizJob::stop()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    // Removing this job's connections keeps the killed child's finished from reaching ended().
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Not waited for: the child is reaped, and its process object goes, once the system reports
    // it ended.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

bool GraphvizJob::isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

qint64 GraphvizJob::processId() const { return m_process ? m_process->processId() : 0; }

void GraphvizJob::ended(int exitCode, QProcess::ExitStatus status)
{
    QProcess *process = m_process;
    m_process = nullptr;
    const QByteArray output = process->readAllStandardOutput();
    const QString errors = QString::fromUtf8(process->readAllStandardError()).trimmed();
    process->deleteLater();
    // A clean exit with code 0 but no output still counts as a failure. Any error text is trimmed
    // and cut to its first 400 characters.
    if (status != QProcess::NormalExit || exitCode != 0 || output.isEmpty()) {
        emit failed(QStringLiteral("Graphviz 未能完成布局。")
                    + (errors.isEmpty() ? QString() : QLatin1Char('\n') + errors.left(400)));
        return;
    }
    emit finished(output);
}
