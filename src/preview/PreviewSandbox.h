/** @file PreviewSandbox.h
 *  The web engine of the preview will not start its sandbox for the root user: it ends the whole
 *  process instead, taking unsaved documents with it. Before the preview's library first loads,
 *  a root user is asked whether to show the preview without the sandbox. */
#pragma once

class UserPrompt;

/// Whether the preview's engine may start: always for other users, and when the environment
/// already turns the sandbox off; a root user is asked once (Yes turns the sandbox off for this
/// process, before the engine reads it). runningAsRoot is the effective user's being root.
bool PreviewEngineMayStart(UserPrompt &prompt, bool runningAsRoot);

/// The effective user is root.
bool RunningAsRoot();
