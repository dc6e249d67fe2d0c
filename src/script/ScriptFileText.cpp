/** @file ScriptFileText.cpp
 *  Decoding and encoding a closed script file. */
#include "ScriptFileText.h"

#include "Cp936Codec.h"
#include "Cp936ScriptReading.h"
#include "ScriptReader.h"

#include <QStringEncoder>

QByteArray scriptTextOf(const QByteArray &fileBytes, FileEncoding *encoding)
{
    const FileEncoding found = detectFileEncoding(fileBytes);
    if (encoding)
        *encoding = found;
    if (found != FileEncoding::Cp936)
        return decodeFileText(fileBytes, found).toUtf8();
    // Code page 936, losslessly: bytes that do not decode come back on encoding.
    QByteArray utf8;
    utf8.reserve(Cp936::decodedSizeHint(fileBytes.constData(), fileBytes.size()));
    Cp936::Decoder decoder;
    decoder.decode(fileBytes.constData(), fileBytes.size(), utf8);
    decoder.finish(utf8);
    return utf8;
}

FileProblem readScriptFile(const QString &path, QByteArray &utf8, FileEncoding *encoding)
{
    QByteArray bytes;
    const FileProblem problem = ReadRegularFile(path, bytes);
    if (problem == FileProblem::None)
        utf8 = scriptTextOf(bytes, encoding);
    return problem;
}

ScriptReading scriptReadingOf(const QByteArray &fileBytes)
{
    if (detectFileEncoding(fileBytes) == FileEncoding::Cp936)
        return readCp936Script(fileBytes);
    return readScript(scriptTextOf(fileBytes));
}

FileProblem readScriptFileReading(const QString &path, ScriptReading &reading, QByteArray &bytes)
{
    const FileProblem problem = ReadRegularFileInto(path, bytes);
    if (problem == FileProblem::None)
        reading = scriptReadingOf(bytes);
    return problem;
}

QByteArray scriptFileBytes(const QByteArray &utf8, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return utf8;
    case FileEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + utf8;
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE: {
        QStringEncoder encoder(encoding == FileEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        return encoder.encode(QString::fromUtf8(utf8));
    }
    case FileEncoding::Cp936:
    default: {
        QByteArray bytes;
        Cp936::Encoder encoder;
        encoder.encode(utf8.constData(), utf8.size(), bytes);
        encoder.finish(bytes);
        return bytes;
    }
    }
}
