/** @file TxtAssociation.cpp
 *  The ".txt" association through the platform's backend. */
#include "TxtAssociation.h"

#include "platform/ProgramCommand.h"
#include "platform/ProgramFolder.h"
#include "platform/TxtAssociationBackend.h"
#include "prompt/UserPrompt.h"

#include <QCoreApplication>
#include <QFileInfo>

const QString TxtCommandUnreadable = QStringLiteral("ErrNo");
const QString AssociationTitle = QStringLiteral("关联文件");

QString FormTxtOpenCommand(const QString &programFolder, const QString &executableFileName, CommandStyle style)
{
    // Windows: the complete base name (everything before the last dot) gets ".exe", slashes become
    // backslashes, and the whole command is lowercased. Folder "C:/Zor" with "ZorEditor.exe" gives
    // "c:\zor\zoreditor.exe %1". Posix keeps the full name and its case: "/opt/zor" with
    // "ZorEditor" gives "/opt/zor/ZorEditor %1".
    if (style == CommandStyle::Windows) {
        const QString name = QFileInfo(executableFileName).completeBaseName();
        const QString folder = QString(programFolder).replace(QLatin1Char('/'), QLatin1Char('\\'));
        return (folder + QLatin1Char('\\') + name + QStringLiteral(".exe %1")).toLower();
    }
    return programFolder + QLatin1Char('/') + executableFileName + QStringLiteral(" %1");
}

const QString &TxtOpenCommand()
{
    // A function-local static: it is formed on the first call, and every later call returns a
    // reference to the same string.
    static const QString command =
        FormTxtOpenCommand(ExecutableFolder(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return command;
}

// Each call creates a fresh backend; when ReadCommand yields no value, the result is
// TxtCommandUnreadable.
QString GetTxtOpenCommand() { return SystemTxtAssociation()->ReadCommand().value_or(TxtCommandUnreadable); }

namespace {

/// A setting that did not change says so: the person would otherwise believe it had.
void reportFailure(const TxtAssociationBackend &backend)
{
    QString text = QStringLiteral("文本文件的关联设置没有改变.");
    // The backend's own error text is added on a new line only when it has one.
    if (!backend.LastError().isEmpty())
        text += QStringLiteral("\r\n") + backend.LastError();
    UserPrompt::current().message(text, QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
}

} // namespace

bool SetTxtOpenCommand(const QString &command)
{
    // The backend is kept until reportFailure runs, so that LastError comes from the write that
    // failed.
    const std::unique_ptr<TxtAssociationBackend> backend = SystemTxtAssociation();
    if (backend->WriteCommand(command))
        return true;
    reportFailure(*backend);
    return false;
}

bool GiveBackTxtOpenCommand()
{
    const std::unique_ptr<TxtAssociationBackend> backend = SystemTxtAssociation();
    if (backend->GiveBack())
        return true;
    reportFailure(*backend);
    return false;
}

bool TxtAssociated()
{
    // The packaged desktop entry names the program by the PATH, the program knows its own file.
    return ResolvedCommand(GetTxtOpenCommand()).toLower() == ResolvedCommand(TxtOpenCommand()).toLower();
}

void OfferTxtAssociation()
{
    // An existing association means no question is asked at all.
    if (TxtAssociated())
        return;
    const QString text = QStringList{QStringLiteral("是否需要关联txt文件."),
                                     QStringLiteral("关联文件以后可以直接点击txt文件即可打开编辑器."), QString(),
                                     QStringLiteral("1.是 关联txt文件"), QStringLiteral("2.否 保持默认")}
                             .join(QStringLiteral("\r\n"));
    const QMessageBox::StandardButton answer =
        UserPrompt::current().question(text, AssociationTitle, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Question, QMessageBox::Yes, QMessageBox::No);
    // Only Yes writes the command; any other answer leaves the setting as it is. A failed write is
    // already reported inside SetTxtOpenCommand, which is why its result is not checked here.
    if (answer == QMessageBox::Yes)
        SetTxtOpenCommand(TxtOpenCommand());
}
