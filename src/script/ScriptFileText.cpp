/** @file ScriptFileText.cpp
 *  Decoding and encoding a closed script file. */
#include "ScriptFileText.h"

#include "platform/Cp936Codec.h"
#include "Cp936ScriptReading.h"
#include "ScriptReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

// The encoding is reported through encoding, when it is given, before the text is decoded.
QByteArray scriptTextOf(const QByteArray &fileBytes, FileEncoding *encoding)
{
    const FileEncoding found = detectFileEncoding(fileBytes);
    if (encoding)
        *encoding = found;
    if (found != FileEncoding::Cp936)
        return decodeFileText(fileBytes, found).toUtf8();
    // Code page 936, losslessly: bytes that do not decode come back on encoding.
    QByteArray utf8;
    // The size hint lets the decoder write into the buffer without growing it step by step; finish
    // flushes any byte still waiting for its partner.
    utf8.reserve(Cp936::decodedSizeHint(fileBytes.constData(), fileBytes.size()));
    Cp936::Decoder decoder;
    decoder.decode(fileBytes.constData(), fileBytes.size(), utf8);
    decoder.finish(utf8);
    return utf8;
}

// On failure utf8 is left as it was, and the problem is returned.
FileProblem readScriptFile(const QString &path, QByteArray &utf8, FileEncoding *encoding)
{
    QByteArray bytes;
    const FileProblem problem = ReadRegularFile(path, bytes);
    if (problem == FileProblem::None)
        utf8 = scriptTextOf(bytes, encoding);
    return problem;
}

// Code page 936 is read straight from the bytes, with no UTF-8 copy; every other encoding is
// decoded whole first.
ScriptReading scriptReadingOf(const QByteArray &fileBytes)
{
    if (detectFileEncoding(fileBytes) == FileEncoding::Cp936)
        return readCp936Script(fileBytes);
    return readScript(scriptTextOf(fileBytes));
}

namespace {

/// Files from this size on are read in pieces, as the editor loads a large file: neither their
/// bytes nor their text is held whole (a 1.5 GB script took 6.5 GB that way), only the reading.
constexpr qint64 PieceReadingFrom = qint64(64) << 20;
constexpr qsizetype PieceBytes = qsizetype(4) << 20;

// Two passes over the file: the pieces are fed to the detector until it settles, then the file is
// rewound and read again into the reader.
FileProblem readScriptInPieces(QFile &file, ScriptReading &reading)
{
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    // The encoding first: UTF-8 can only be told from the whole file.
    FileEncodingDetector detector;
    qint64 n = 0;
    while (!detector.settled() && (n = file.read(piece.data(), piece.size())) > 0)
        detector.feed(QByteArrayView(piece.constData(), n));
    if (n < 0 || !file.seek(0))
        return FileProblem::ReadFailed;
    const FileEncoding encoding = detector.result();
    // The bytes of the byte order mark still to skip; the mark may run across pieces. For example,
    // with a 3-byte mark and a 4 MB piece, skip is 3 and mark drops to 0.
    qsizetype mark = byteOrderMarkLength(encoding);
    ScriptReader reader;
    Cp936::Decoder cp936;
    QStringDecoder utf16(encoding == FileEncoding::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                         QStringConverter::Flag::Default);
    QByteArray utf8;
    while ((n = file.read(piece.data(), piece.size())) > 0) {
        const qsizetype skip = qMin<qsizetype>(mark, qsizetype(n));
        mark -= skip;
        const char *from = piece.constData() + skip;
        const qsizetype length = qsizetype(n) - skip;
        switch (encoding) {
        case FileEncoding::Utf8:
        // UTF-8 is fed as it is read; continue skips the shared feed below.
        case FileEncoding::Utf8Bom: reader.feed(from, length); continue;
        case FileEncoding::Utf16LE:
        // The decoder keeps its state between calls, so a character split across two pieces still
        // decodes whole.
        case FileEncoding::Utf16BE: utf8 = QString(utf16.decode(QByteArrayView(from, length))).toUtf8(); break;
        case FileEncoding::Cp936:
        default:
            // Resizing to zero keeps the buffer's capacity for the next piece.
            utf8.resize(0);
            cp936.decode(from, length, utf8);
            break;
        }
        reader.feed(utf8.constData(), utf8.size());
    }
    if (n < 0)
        return FileProblem::ReadFailed;
    // Bytes the code page 936 decoder held back at the end of the last piece are written out here.
    if (encoding == FileEncoding::Cp936) {
        utf8.resize(0);
        cp936.finish(utf8);
        reader.feed(utf8.constData(), utf8.size());
    }
    reader.finish();
    reading = reader.takeReading();
    return FileProblem::None;
}

} // namespace

// A large file is read in pieces, and bytes then stays empty. Any other file is read whole into
// bytes, and the reading is taken from them. Only the piece reading is guarded against running out
// of memory.
FileProblem readScriptFileReading(const QString &path, ScriptReading &reading, QByteArray &bytes)
{
    QFile file;
    FileProblem problem = OpenRegularFile(path, file);
    if (problem != FileProblem::None)
        return problem;
    try {
        if (file.size() >= PieceReadingFrom)
            return readScriptInPieces(file, reading);
    } catch (const std::bad_alloc &) {
        return FileProblem::OutOfMemory;
    }
    problem = ReadRegularFileInto(file, bytes);
    if (problem == FileProblem::None)
        reading = scriptReadingOf(bytes);
    return problem;
}

// The inverse of decoding: UTF-8 with a mark gets the mark put back in front, and UTF-16 is
// written with its mark. Code page 936, and any other value, goes through the encoder, whose
// finish writes out what it still holds.
QByteArray scriptFileBytes(const QByteArray &utf8, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8: return utf8;
    case FileEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + utf8;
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
