/** @file SingleInstance.h
 *  One running instance: a start finds out whether another instance runs; if so it hands its
 *  command line over and ends, otherwise it receives the command lines of later starts. */
#pragma once

#include <QObject>
#include <QString>

class InstanceChannel;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// How long a later start waits for the running instance to take its command.
    static constexpr int HandOffTimeoutMs = 10000;

    explicit SingleInstance(const QString &productTitle, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// True when this process goes on as the running instance (also when no channel could be
    /// had); false when another instance runs.
    bool BecomeFirst();
    /// Hands commandLine, unchanged, to the running instance; false when it did not take it.
    bool SendToFirstInstance(const QString &commandLine);

    /// A command of a later start as the running instance opens it: a relative path is taken
    /// against the folder that start ran in, since this process may run in another one.
    static QString ResolveCommand(const QString &workingFolder, const QString &command);

signals:
    /// A later start's command line, resolved; may be empty.
    void LinkExecute(const QString &command);

private:
    InstanceChannel *m_channel;
};
