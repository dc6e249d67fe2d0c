/** @file clsScintillaText.cpp
 *  The editor wrapper's document text, selection, lines and files. Files are code page 936 and
 *  move through the codec in pieces, so a large file never needs several whole copies in memory. */
#include "clsScintilla.h"

#include "Cp936Codec.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using Sc = QsciScintillaBase;

namespace {

/// Bytes read from a file at a time; the message loop runs between pieces.
constexpr qint64 ReadPiece = 10000001;
/// UTF-8 bytes encoded and written at a time.
constexpr qsizetype WritePiece = 4 << 20;

QString describe(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ReadError: return QStringLiteral("读取文件时出错.");
    case QFileDevice::WriteError: return QStringLiteral("写入文件时出错, 磁盘可能已满.");
    case QFileDevice::OpenError: return QStringLiteral("无法打开文件, 请检查文件夹是否存在以及是否有写入权限.");
    case QFileDevice::PermissionsError: return QStringLiteral("没有访问此文件的权限.");
    case QFileDevice::ResizeError: return QStringLiteral("无法改变文件大小, 磁盘可能已满.");
    case QFileDevice::RenameError: return QStringLiteral("无法用新文件替换原文件.");
    default: return QStringLiteral("文件操作失败.");
    }
}

} // namespace

QString clsScintilla::GetText()
{
    const long n = GetLen();
    if (!SCI || n <= 0)
        return QString();
    const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(text, n);
}

void clsScintilla::SetText(const QString &Str)
{
    // Handed over with its length, so a zero byte does not end the text.
    const QByteArray utf8 = Str.toUtf8();
    SendEditor(Sc::SCI_BEGINUNDOACTION);
    SendEditor(Sc::SCI_CLEARALL);
    if (SCI && !utf8.isEmpty())
        SCI->SendScintilla(Sc::SCI_APPENDTEXT, utf8.size(), const_cast<char *>(utf8.constData()));
    SendEditor(Sc::SCI_ENDUNDOACTION);
}

QString clsScintilla::GetSelText()
{
    const long start = GetSelStart();
    const long end = GetSelEnd();
    if (!SCI || end <= start)
        return QString();
    const long needed = SCI->SendScintilla(Sc::SCI_GETSELTEXT, 0ul, static_cast<void *>(nullptr));
    QByteArray buffer(needed + 1, '\0');
    SCI->SendScintilla(Sc::SCI_GETSELTEXT, 0ul, static_cast<void *>(buffer.data()));
    // The size asked for counts the terminating zero.
    return QString::fromUtf8(buffer.constData(), qMax(0L, needed - 1));
}

void clsScintilla::ReplaceSel(const QString &strVal) { SendEditor(Sc::SCI_REPLACESEL, 0, strVal); }

void clsScintilla::SetSelText(const QString &strVal) { ReplaceSel(strVal); }

QString clsScintilla::GetLine(long lLine)
{
    const long n = SendEditor(Sc::SCI_LINELENGTH, lLine);
    if (!SCI || n <= 0)
        return QString();
    QByteArray buffer(n + 1, '\0');
    SCI->SendScintilla(Sc::SCI_GETLINE, lLine, static_cast<void *>(buffer.data()));
    buffer.truncate(n);
    return Byte2Str(buffer);
}

QString clsScintilla::Byte2Str(const QByteArray &bVal)
{
    // One character per byte, so that an index into the result is a byte offset into the line.
    return QString::fromLatin1(bVal);
}

clsScintilla::LoadResult clsScintilla::LoadFile(const QString &strFile)
{
    m_lastError.clear();
    const QFileInfo info(strFile);
    if (!info.exists() || info.isDir())
        return LoadResult::NoFile;
    QFile file(strFile);
    if (!SCI || !file.open(QIODevice::ReadOnly)) {
        m_lastError = describe(file.error());
        return LoadResult::ReadFailed;
    }
    const qint64 size = file.size();

    // First pass: the exact size of the converted text, so the component's buffer is allocated
    // once instead of growing (each growth briefly holds the old and the new buffer).
    QByteArray piece(int(qMin(size, ReadPiece)), Qt::Uninitialized);
    QByteArray utf8;
    qint64 utf8Size = 0;
    {
        Cp936::Decoder measure;
        for (qint64 done = 0; done < size;) {
            const qint64 got = file.read(piece.data(), qMin(ReadPiece, size - done));
            if (got <= 0) {
                m_lastError = describe(QFileDevice::ReadError);
                return LoadResult::ReadFailed;
            }
            done += got;
            utf8.clear();
            measure.decode(piece.constData(), got, utf8);
            utf8Size += utf8.size();
        }
        utf8.clear();
        measure.finish(utf8);
        utf8Size += utf8.size();
    }
    if (!file.seek(0)) {
        m_lastError = describe(QFileDevice::ReadError);
        return LoadResult::ReadFailed;
    }

    // A read error from here on can only come from the device itself; keep the text we replace
    // so that such a failure leaves the document's text as it was.
    const QByteArray previous =
        GetLen() > 0 ? QByteArray(static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER)),
                                  GetLen())
                     : QByteArray();
    const bool wasModified = Modified();

    // Each modification notice makes the component count characters from the start of the text for
    // its accessibility layer: a load in pieces would walk the document over and over. One notice
    // after the load stands for all of them.
    const long eventMask = SendEditor(Sc::SCI_GETMODEVENTMASK);
    SendEditor(Sc::SCI_SETMODEVENTMASK, 0);
    SendEditor(Sc::SCI_SETUNDOCOLLECTION, 0);
    SendEditor(Sc::SCI_CLEARALL);
    SendEditor(Sc::SCI_ALLOCATE, utf8Size + 1);
    const auto append = [this](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            SCI->SendScintilla(Sc::SCI_APPENDTEXT, bytes.size(), const_cast<char *>(bytes.constData()));
    };
    Cp936::Decoder decoder;
    bool failed = false;
    for (qint64 done = 0; done < size;) {
        const qint64 got = file.read(piece.data(), qMin(ReadPiece, size - done));
        if (got <= 0) {
            failed = true;
            break;
        }
        done += got;
        utf8.clear();
        decoder.decode(piece.constData(), got, utf8);
        append(utf8);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!SCI)
            return LoadResult::ReadFailed; // the window went away while we read
    }
    utf8.clear();
    decoder.finish(utf8);
    append(utf8);

    if (failed) {
        SendEditor(Sc::SCI_CLEARALL);
        append(previous);
        SendEditor(Sc::SCI_SETUNDOCOLLECTION, 1);
        SendEditor(Sc::SCI_SETMODEVENTMASK, eventMask);
        if (!wasModified)
            SetSavePoint();
        m_lastError = describe(QFileDevice::ReadError);
        return LoadResult::ReadFailed;
    }
    SendEditor(Sc::SCI_SETUNDOCOLLECTION, 1);
    SendEditor(Sc::SCI_SETMODEVENTMASK, eventMask);
    emit OnModified();
    SendEditor(Sc::SCI_GOTOPOS, 0);
    SetSavePoint();
    ClearUndoBuffer();
    return LoadResult::Loaded;
}

bool clsScintilla::HasUnencodableText()
{
    const long n = GetLen();
    if (!SCI || n <= 0)
        return false;
    const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    return Cp936::countUnencodable(text, n) > 0;
}

clsScintilla::SaveResult clsScintilla::SaveToFile(const QString &strFile, Unencodable policy)
{
    m_lastError.clear();
    if (!SCI) {
        m_lastError = describe(QFileDevice::UnspecifiedError);
        return SaveResult::WriteFailed;
    }
    if (policy == Unencodable::Refuse && HasUnencodableText()) {
        m_lastError = QStringLiteral("文档中含有无法用简体中文编码(GBK)保存的字符.");
        return SaveResult::Unencodable;
    }

    // The old file is replaced only by a complete new one: QSaveFile writes beside it and renames.
    QSaveFile file(strFile);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = describe(file.error());
        return SaveResult::WriteFailed;
    }
    const long length = GetLen();
    const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    Cp936::Encoder encoder;
    QByteArray piece;
    // A short count means a full disk or a size limit: give up rather than commit a cut file.
    qint64 written = 0;
    const auto writeAll = [&file, &written](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return true;
        written += bytes.size();
        return file.write(bytes) == bytes.size();
    };
    bool ok = true;
    for (qsizetype at = 0; ok && at < length; at += WritePiece) {
        piece.clear();
        encoder.encode(text + at, qMin<qsizetype>(WritePiece, length - at), piece);
        ok = writeAll(piece);
    }
    if (ok) {
        piece.clear();
        encoder.finish(piece);
        // A flush that the disk took only in part still reports success: compare the sizes too.
        ok = writeAll(piece) && file.flush() && file.size() == written;
    }
    if (!ok) {
        m_lastError = describe(file.error() != QFileDevice::NoError ? file.error() : QFileDevice::WriteError);
        file.cancelWriting();
        file.commit();
        return SaveResult::WriteFailed;
    }
    if (!file.commit()) {
        m_lastError = describe(file.error());
        return SaveResult::WriteFailed;
    }
    SetSavePoint();
    return SaveResult::Saved;
}
