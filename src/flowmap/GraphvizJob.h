/** @file GraphvizJob.h
 *  Runs Graphviz's "dot" in a child process: a layout cannot be cancelled inside a process, but a
 *  child can be ended. Graphviz is only started when a map is asked for. */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

class GraphvizJob : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GraphvizJob)

public:
    explicit GraphvizJob(QObject *parent = nullptr);
    ~GraphvizJob() override;

    /// The "dot" program found on the path, or an empty text.
    static QString dotProgram();

    /// Starts dot with format ("json0", "svg", "png") on the DOT text; one job at a time, a
    /// running one is ended first.
    void start(const QByteArray &dot, const QString &format);
    /// Ends a running dot without waiting for it; nothing is reported for it.
    void stop();
    bool isRunning() const;
    /// The child's process id while it runs, else 0.
    qint64 processId() const;

signals:
    /// dot's output.
    void finished(const QByteArray &output);
    /// dot could not run or failed; text says why, in Chinese.
    void failed(const QString &text);

private:
    void ended(int exitCode, QProcess::ExitStatus status);

    QProcess *m_process = nullptr;
};
