/** @file SingleInstance.cpp
 *  The start-up side of the single instance. */
#include "SingleInstance.h"

#include "platform/FileName.h"
#include "platform/InstanceChannel.h"

#include <QLoggingCategory>

// Debug output only when asked for (QT_LOGGING_RULES="zor.instance.debug=true").
Q_LOGGING_CATEGORY(lcInstance, "zor.instance", QtWarningMsg)

SingleInstance::SingleInstance(const QString &productTitle, QObject *parent)
    : QObject(parent),
      m_channel(new InstanceChannel(productTitle, this))
{
    // The channel is made with this object as its parent, so it lives exactly as long as the
    // SingleInstance. Each received command is run through ResolveCommand with the folder of the
    // sending start before LinkExecute, so listeners never get a path relative to that start's
    // folder.
    connect(m_channel, &InstanceChannel::Received, this, [this](const QString &folder, const QString &command) {
        qCDebug(lcInstance) << "received" << command;
        emit LinkExecute(ResolveCommand(folder, command));
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::BecomeFirst()
{
    // Role::Unavailable breaks out of the switch to the final return true: without a channel this
    // process runs as if it were the first.
    switch (m_channel->Claim()) {
    case InstanceChannel::Role::First:
        qCDebug(lcInstance) << "first instance, listening on" << m_channel->ServerName();
        return true;
    case InstanceChannel::Role::Second: qCDebug(lcInstance) << "another instance runs"; return false;
    case InstanceChannel::Role::Unavailable: break;
    }
    qCDebug(lcInstance) << "no instance channel; running on its own";
    return true;
}

bool SingleInstance::SendToFirstInstance(const QString &commandLine)
{
    // Sends this process's current folder along with the command so that the receiver can resolve
    // relative paths, and waits up to HandOffTimeoutMs (10000 ms).
    const bool taken = m_channel->Send(CurrentFolder(), commandLine, HandOffTimeoutMs);
    qCDebug(lcInstance) << (taken ? "handed over" : "the running instance did not answer") << commandLine;
    return taken;
}

QString SingleInstance::ResolveCommand(const QString &workingFolder, const QString &command)
{
    // One leading and one trailing quote are stripped only to test the path. Example: "\"/etc/x\""
    // tests as /etc/x, which starts with '/', so the quoted command is returned as it came. An
    // empty path, an absolute one or an empty folder also return the command unchanged; "npc.txt"
    // from "/home/a" goes to AbsoluteFileName.
    QString path = command;
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || workingFolder.isEmpty())
        return command;
    return AbsoluteFileName(path, workingFolder);
}
