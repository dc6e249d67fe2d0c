/** @file PreviewSandbox.cpp
 *  Asking a root user before the preview's engine starts without its sandbox. */
#include "PreviewSandbox.h"

#include "UserPrompt.h"

#include <QString>

#include <unistd.h>

namespace {

const char DisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";

bool sandboxTurnedOff()
{
    // A nonzero integer value turns the sandbox off; an unset, non-numeric or "0" value gives 0
    // and falls through to the flags.
    if (qEnvironmentVariableIntValue(DisableSandbox) != 0)
        return true;
    // The flags are split on single spaces, so "--no-sandbox" counts only as a whole entry of that
    // list.
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(QLatin1String("--no-sandbox"));
}

} // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

bool PreviewEngineMayStart(UserPrompt &prompt, bool runningAsRoot)
{
    // Other users, and a root user whose environment already turns the sandbox off, are never
    // asked.
    if (!runningAsRoot || sandboxTurnedOff())
        return true;
    const QMessageBox::StandardButton answer = prompt.question(
        QStringLiteral("本程序正以 root 身份运行。模拟显示所用的网页引擎在 root 身份下无法启用沙箱。\r\n"
                       "模拟显示的页面只由本机脚本生成，不访问网络。\r\n\r\n"
                       "是否关闭沙箱并显示？（建议以普通用户身份运行本程序）"),
        QStringLiteral("模拟显示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes,
        QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    // This is set only after Yes, before the engine reads it; any other answer leaves the
    // environment untouched.
    qputenv(DisableSandbox, "1");
    return true;
}
