/** @file ScriptFileText.cpp
 *  Decoding a closed script file. */
#include "ScriptFileText.h"

#include "Cp936Codec.h"

QByteArray scriptTextOf(const QByteArray &fileBytes)
{
    // Opening reads scripts as code page 936, losslessly.
    QByteArray utf8;
    utf8.reserve(Cp936::decodedSizeHint(fileBytes.constData(), fileBytes.size()));
    Cp936::Decoder decoder;
    decoder.decode(fileBytes.constData(), fileBytes.size(), utf8);
    decoder.finish(utf8);
    return utf8;
}

FileProblem readScriptFile(const QString &path, QByteArray &utf8)
{
    QByteArray bytes;
    const FileProblem problem = ReadRegularFile(path, bytes);
    if (problem == FileProblem::None)
        utf8 = scriptTextOf(bytes);
    return problem;
}
