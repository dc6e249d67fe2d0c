/** @file ProgramCommand.cpp
 *  Resolving the program of an open command. */
#include "ProgramCommand.h"

#include <QFileInfo>
#include <QStandardPaths>

QString ResolvedCommand(const QString &command)
{
    // A packaged desktop entry names the program as the PATH finds it ("zoreditor %f"), the
    // program itself knows its real file ("/usr/lib/zoreditor/ZorEditor").
    const QString placeholder = QStringLiteral(" %1");
    const bool withPlaceholder = command.endsWith(placeholder);
    QString program = withPlaceholder ? command.chopped(placeholder.size()) : command;
    if (!program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            program = found;
    }
    const QString real = QFileInfo(program).canonicalFilePath();
    if (!real.isEmpty())
        program = real;
    return withPlaceholder ? program + placeholder : program;
}
