/** @file ProcessIdentity.h
 *  Which process wrote a file of ours, told apart from a later process that got the same number:
 *  the process id with its start time and the boot it belongs to. */
#pragma once

#include <QByteArray>

/// This process: "pid start-time boot-id".
QByteArray CurrentProcessIdentity();
/// Whether the process that identity names still runs. A malformed identity counts as gone.
bool ProcessIsRunning(const QByteArray &identity);
