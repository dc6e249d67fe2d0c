/** @file clsScintillaText.cpp
 *  The editor wrapper's document text, selection, lines and files. Files are code page 936 and
 *  move through the codec in pieces, so a large file never needs several whole copies in memory. */
#include "clsScintilla.h"

#include "platform/Cp936Codec.h"
#include "DecodingReader.h"
#include "platform/EncodingDetector.h"
#include "MutedModifications.h"
#include "LongLines.h"
#include "FileByteMarks.h"
#include "platform/FolderEncoding.h"
#include "platform/RegularFile.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>

#include <algorithm>
#include <new>
#include <system_error>

using Sc = QsciScintillaBase;

namespace {

/// Bytes left free in the component's buffer after a load, besides 1% for characters whose
/// converted size the first pass undercounts.
constexpr qint64 TypingRoom = 1 << 20;
/// Bytes read from a file at a time. A piece and its converted text are held beside the whole
/// document at the end of a load, so they stay small.
constexpr qint64 ReadPiece = 1 << 18;
/// The message loop runs between pieces this often, so the other windows keep painting; running
/// it after every piece cost more than the conversion when the editor was on screen.
constexpr qint64 EventsEveryMs = 40;

QString describeRead(FileProblem problem) { return DescribeFileProblem(problem, false); }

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

QString clsScintilla::Byte2Str(const QByteArray &bVal) { return QString::fromUtf8(bVal); }

clsScintilla::LoadResult clsScintilla::LoadFile(const QString &strFile, LongLines longLines)
{
    m_lastError.clear();
    const FileKind kind = KindOfFile(strFile);
    if (kind == FileKind::Missing || kind == FileKind::Folder)
        return LoadResult::NoFile;
    // Only a regular file is read: a FIFO would never end, a device never stop.
    QFile file;
    const FileProblem problem = SCI ? OpenRegularFile(strFile, file) : FileProblem::ReadFailed;
    if (problem != FileProblem::None) {
        m_lastError = describeRead(problem);
        return LoadResult::ReadFailed;
    }
    try {
        return loadOpenFile(file, strFile, longLines);
    } catch (const std::bad_alloc &) {
        // The pieces and the half-filled component were given back while the failure unwound.
        m_lastError = describeRead(FileProblem::OutOfMemory);
        return LoadResult::ReadFailed;
    } catch (const std::system_error &) {
        // No thread to convert on: the system is out of memory or threads.
        m_lastError = describeRead(FileProblem::OutOfMemory);
        return LoadResult::ReadFailed;
    }
}

clsScintilla::LoadResult clsScintilla::loadOpenFile(QFile &file, const QString &strFile, LongLines longLines)
{
    const qint64 size = file.size();

    // First pass: about the size of the converted text, so the component's buffer is allocated
    // once instead of growing (each growth briefly holds the old and the new buffer). Counting is
    // far cheaper than converting twice; where the count falls short the component still grows.
    // The same pass tells a file saved as UTF-8 or UTF-16 by another editor; a code page 936
    // script settles that on its first Chinese character.
    QByteArray piece(int(qMin(size, ReadPiece)), Qt::Uninitialized);
    qint64 utf8Size = 0;
    FileEncodingDetector detector;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    LongestLine longest(LongLineLimit);
    for (qint64 done = 0; done < size;) {
        const qint64 got = file.read(piece.data(), qMin(ReadPiece, size - done));
        if (got <= 0) {
            m_lastError = describeRead(FileProblem::ReadFailed);
            return LoadResult::ReadFailed;
        }
        done += got;
        utf8Size += Cp936::decodedSizeHint(piece.constData(), got);
        detector.feed(QByteArrayView(piece.constData(), got));
        longest.add(piece.constData(), got);
        if (sinceEvents.elapsed() < EventsEveryMs)
            continue;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents.restart();
        if (!SCI)
            return LoadResult::ReadFailed; // the window went away while we read
    }
    const bool split = longLines == LongLines::Split && longest.bytes() > LongLineLimit;
    if (split)
        utf8Size += utf8Size / LongLinePiece;
    if (!file.seek(0)) {
        m_lastError = describeRead(FileProblem::ReadFailed);
        return LoadResult::ReadFailed;
    }

    // A read error from here on can only come from the device itself; keep the text we replace
    // so that such a failure leaves the document's text as it was.
    const QByteArray previous = GetLen() > 0
        ? QByteArray(static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER)), GetLen())
        : QByteArray();
    const bool wasModified = Modified();

    // Each modification notice makes the component count characters from the start of the text for
    // its accessibility layer: a load in pieces would walk the document over and over. One notice
    // after the load stands for all of them.
    const long eventMask = SendEditor(Sc::SCI_GETMODEVENTMASK);
    LineSplitter splitter(LongLinePiece);
    QByteArray pieces;
    const auto append = [this, split, &splitter, &pieces](const QByteArray &bytes) {
        const QByteArray *text = &bytes;
        if (split) {
            pieces.clear();
            splitter.split(bytes, pieces);
            text = &pieces;
        }
        if (!text->isEmpty())
            SCI->SendScintilla(Sc::SCI_APPENDTEXT, text->size(), const_cast<char *>(text->constData()));
    };
    // Puts the earlier text back after a failed read, and while a failure to get memory unwinds.
    // The component's document is not to be trusted after such a failure in the middle of an
    // insertion: it is dropped for a new one, which also gives its memory back.
    struct Rollback {
        clsScintilla *self;
        const QByteArray &previous;
        long eventMask;
        bool wasModified;
        bool wasReadOnly;
        bool armed = true;
        void run(bool freshDocument)
        {
            armed = false;
            if (!self->SCI)
                return;
            if (freshDocument) {
                const long lexer = self->SendEditor(Sc::SCI_GETLEXER);
                const long eolMode = self->SendEditor(Sc::SCI_GETEOLMODE);
                self->SendEditor(Sc::SCI_SETDOCPOINTER, 0, 0);
                self->SendEditor(Sc::SCI_SETLEXER, lexer);
                self->SendEditor(Sc::SCI_SETEOLMODE, eolMode);
            } else {
                self->SendEditor(Sc::SCI_CLEARALL);
            }
            try {
                if (!previous.isEmpty())
                    self->SCI->SendScintilla(Sc::SCI_APPENDTEXT, previous.size(), previous.constData());
            } catch (const std::bad_alloc &) {
                self->SendEditor(Sc::SCI_SETDOCPOINTER, 0, 0);
            }
            self->SendEditor(Sc::SCI_SETUNDOCOLLECTION, 1);
            self->SendEditor(Sc::SCI_EMPTYUNDOBUFFER);
            self->SendEditor(Sc::SCI_SETMODEVENTMASK, eventMask);
            if (!wasModified)
                self->SetSavePoint();
            self->SendEditor(Sc::SCI_SETREADONLY, wasReadOnly);
        }
        ~Rollback()
        {
            if (armed)
                run(true);
        }
    } rollback{this, previous, eventMask, wasModified, SendEditor(Sc::SCI_GETREADONLY) != 0};
    SendEditor(Sc::SCI_SETREADONLY, 0); // a split view is read-only, and its text goes now
    SendEditor(Sc::SCI_SETMODEVENTMASK, 0);
    SendEditor(Sc::SCI_SETUNDOCOLLECTION, 0);
    SendEditor(Sc::SCI_CLEARALL);
    // Room to type in besides the text: without it the first character typed at the end has the
    // component copy the whole text and its colours into a larger buffer.
    SendEditor(Sc::SCI_ALLOCATE, utf8Size + utf8Size / 100 + TypingRoom);
    sinceEvents.restart();
    bool failed = false;
    bool escaped = false;
    {
        // The file is converted on another thread while the pieces go into the component here.
        DecodingReader reader(file, size, ReadPiece);
        QByteArray utf8;
        for (;;) {
            const DecodingReader::Next got = reader.next(utf8);
            if (got == DecodingReader::Next::OutOfMemory)
                throw std::bad_alloc(); // given back as the failure unwinds, as for the component's own
            if (got != DecodingReader::Next::Piece) {
                failed = got == DecodingReader::Next::ReadFailed;
                escaped = reader.escapes() > 0;
                break;
            }
            append(utf8);
            if (sinceEvents.elapsed() < EventsEveryMs)
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
            if (!SCI) {
                rollback.armed = false;
                return LoadResult::ReadFailed; // the window went away while we read
            }
        }
    }

    if (failed) {
        rollback.run(false);
        m_lastError = describeRead(FileProblem::ReadFailed);
        return LoadResult::ReadFailed;
    }
    rollback.armed = false;
    m_splitView = split;
    m_longestLine = longest.bytes();
    SendEditor(Sc::SCI_SETREADONLY, split);
    // New line ends follow the file's own.
    SetLineBreak(firstLineEndMode());
    SendEditor(Sc::SCI_SETUNDOCOLLECTION, 1);
    SendEditor(Sc::SCI_SETMODEVENTMASK, eventMask);
    // Only a byte that did not decode leaves a character to mark: most files are not looked at again.
    if (escaped)
        m_marks->markWholeDocument();
    else
        m_marks->markNone();
    emit TextChanged();
    emit OnModified();
    SendEditor(Sc::SCI_GOTOPOS, 0);
    SetSavePoint();
    ClearUndoBuffer();
    // Bytes that read both ways are taken the way the other scripts of the folder are written.
    m_loadedLeaning = detector.weighed() ? EncodingOfNeighbours(strFile) : FolderLeaning::Unknown;
    m_loadedEncoding = detector.result(m_loadedLeaning);
    return LoadResult::Loaded;
}

bool clsScintilla::ConvertLoadedText(const QString &strFile, FileEncoding encoding)
{
    m_lastError.clear();
    if (!SCI || encoding == FileEncoding::Cp936)
        return false;
    QByteArray utf8;
    try {
        QFile file;
        const FileProblem problem = OpenRegularFile(strFile, file);
        if (problem != FileProblem::None) {
            m_lastError = describeRead(problem);
            return false;
        }
        // Read and checked again in pieces, letting the window paint: the file may have changed
        // since it was loaded.
        const qint64 size = file.size();
        utf8.resize(size);
        FileEncodingDetector detector;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (qint64 done = 0; done < size;) {
            const qint64 got = file.read(utf8.data() + done, qMin(ReadPiece, size - done));
            if (got <= 0)
                break;
            detector.feed(QByteArrayView(utf8.constData() + done, got));
            done += got;
            if (sinceEvents.elapsed() < EventsEveryMs)
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
            if (!SCI)
                return false;
        }
        if (!file.atEnd() || detector.result(m_loadedLeaning) != encoding) {
            m_lastError = describeRead(FileProblem::ReadFailed);
            return false;
        }
        // UTF-8 is what the editor holds already: only UTF-16 needs converting.
        if (encoding == FileEncoding::Utf8 || encoding == FileEncoding::Utf8Bom)
            utf8.remove(0, byteOrderMarkLength(encoding));
        else
            utf8 = decodeFileText(utf8, encoding).toUtf8();
    } catch (const std::bad_alloc &) {
        m_lastError = describeRead(FileProblem::OutOfMemory);
        return false;
    }
    if (m_splitView) {
        QByteArray pieces;
        LineSplitter(LongLinePiece).split(utf8, pieces);
        utf8.swap(pieces);
    }
    // One undoable step, Undo giving back the file's bytes as loaded, at the save point. Put in
    // in pieces with the notices muted, like a load, so that a large file does not hold the window.
    {
        MutedModifications muted(*this);
        SendEditor(Sc::SCI_SETREADONLY, 0);
        SendEditor(Sc::SCI_BEGINUNDOACTION);
        SendEditor(Sc::SCI_CLEARALL);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (qsizetype at = 0; at < utf8.size();) {
            // Pieces end on a character's first byte, so each is whole UTF-8.
            qsizetype end = qMin(utf8.size(), at + ReadPiece);
            while (end < utf8.size() && (static_cast<unsigned char>(utf8.at(end)) & 0xC0) == 0x80)
                ++end;
            SCI->SendScintilla(Sc::SCI_APPENDTEXT, end - at, utf8.constData() + at);
            at = end;
            if (sinceEvents.elapsed() < EventsEveryMs)
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
            if (!SCI)
                return false; // the window went away meanwhile
        }
        SendEditor(Sc::SCI_ENDUNDOACTION);
        SendEditor(Sc::SCI_SETREADONLY, m_splitView);
    }
    if (m_splitView) {
        // A split view is never saved, so the conversion leaves nothing to save or undo in it.
        SetSavePoint();
        ClearUndoBuffer();
    }
    emit OnModified();
    SetLineBreak(firstLineEndMode());
    SendEditor(Sc::SCI_GOTOPOS, 0);
    m_loadedEncoding = FileEncoding::Cp936;
    return true;
}

int clsScintilla::firstLineEndMode()
{
    // Asked position by position: the text pointer would make the component move its gap, which
    // copies the whole text of a large file once more.
    const long end = GetLineEndPosition(0);
    if (end >= GetLen())
        return Sc::SC_EOL_CRLF;
    if (CharAtPos(end) == '\n')
        return Sc::SC_EOL_LF;
    return CharAtPos(end + 1) == '\n' ? Sc::SC_EOL_CRLF : Sc::SC_EOL_CR;
}

bool clsScintilla::HasUnencodableText()
{
    const long n = GetLen();
    if (!SCI || n <= 0)
        return false;
    const QVector<qint64> fileBytes = m_marks->markedPositions();
    const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    return Cp936::countUnencodable(text, n, &fileBytes) > 0;
}

QVector<qint64> clsScintilla::FileBytePositions() const { return SCI ? m_marks->markedPositions() : QVector<qint64>(); }

void clsScintilla::SetFileBytePositions(const QVector<qint64> &positions)
{
    if (SCI)
        m_marks->setMarks(positions);
}

void clsScintilla::ReplaceAllUtf8(const QByteArray &utf8)
{
    if (!SCI)
        return;
    SendEditor(Sc::SCI_BEGINUNDOACTION);
    SendEditor(Sc::SCI_SETTARGETSTART, 0);
    SendEditor(Sc::SCI_SETTARGETEND, GetLen());
    SCI->SendScintilla(Sc::SCI_REPLACETARGET, uintptr_t(utf8.size()), utf8.constData());
    SendEditor(Sc::SCI_ENDUNDOACTION);
}

void clsScintilla::LoadBytes(const QByteArray &bytes)
{
    if (!SCI)
        return;
    SetText(Cp936::decode(bytes));
    m_marks->markWholeDocument();
    SetLineBreak(firstLineEndMode());
}

void clsScintilla::replaceUnencodable()
{
    // Found first, replaced from the end, so that earlier positions stay where they were found.
    const long length = GetLen();
    const QVector<qint64> fileBytes = m_marks->markedPositions();
    const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
    QList<QPair<long, int>> ranges;
    Cp936::Encoder probe;
    QByteArray scratch;
    for (long at = 0; at < length;) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const int step = int(qMin<long>(n, length - at));
        if (lead == 0xEF && step == 3 && FileByteMarks::holdsPrivateRange(text + at, 3)) {
            if (!std::binary_search(fileBytes.cbegin(), fileBytes.cend(), qint64(at)))
                ranges.append({at, step}); // typed or pasted: no byte of the file
        } else if (lead >= 0x80) {
            const qsizetype before = probe.unencodableCount();
            scratch.clear();
            probe.encode(text + at, step, scratch);
            if (probe.unencodableCount() != before)
                ranges.append({at, step});
        }
        at += step;
    }
    SendEditor(Sc::SCI_BEGINUNDOACTION);
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        SendEditor(Sc::SCI_SETTARGETSTART, it->first);
        SendEditor(Sc::SCI_SETTARGETEND, it->first + it->second);
        SCI->SendScintilla(Sc::SCI_REPLACETARGET, 1ul, "?");
    }
    SendEditor(Sc::SCI_ENDUNDOACTION);
}

clsScintilla::SaveResult clsScintilla::SaveToFile(const QString &strFile, Unencodable policy)
{
    m_lastError.clear();
    m_writtenStamp = FileStamp();
    if (!SCI) {
        m_lastError = DescribeFileProblem(FileProblem::WriteFailed, true);
        return SaveResult::WriteFailed;
    }
    if (m_splitView) {
        // Its line breaks are not the file's: written out they would change every long line.
        m_lastError = QStringLiteral(
            "这个文档的长行是分段显示的，只能查看，不能保存。\r\n"
            "请先点击窗口上方的“照常打开”，再编辑和保存。");
        return SaveResult::WriteFailed;
    }
    // One pass encodes the whole text and finds what the code page cannot hold; the file is
    // touched only once every byte is ready.
    QByteArray bytes;
    qsizetype unencodable = 0;
    QVector<qint64> fileBytes;
    try {
        fileBytes = m_marks->markedPositions();
        const long length = GetLen();
        const char *text = static_cast<const char *>(SCI->SendScintillaPtrResult(Sc::SCI_GETCHARACTERPOINTER));
        bytes.reserve(length);
        Cp936::Encoder encoder;
        encoder.allowEscapesAt(fileBytes.constData(), fileBytes.constData() + fileBytes.size());
        if (length > 0)
            encoder.encode(text, length, bytes);
        encoder.finish(bytes);
        unencodable = encoder.unencodableCount();
    } catch (const std::bad_alloc &) {
        m_lastError = QStringLiteral("内存不足, 无法保存.");
        return SaveResult::WriteFailed;
    }
    if (unencodable > 0 && policy == Unencodable::Refuse) {
        m_lastError = QStringLiteral("文档中含有无法用简体中文编码(GBK)保存的字符.");
        return SaveResult::Unencodable;
    }

    const FileWriteResult written = WriteRegularFile(strFile, bytes);
    m_writtenStamp = written.written;
    if (!written.ok()) {
        m_lastError = DescribeWriteResult(written);
        return SaveResult::WriteFailed;
    }
    // The editor shows what the file now holds: each character without a code became '?'.
    if (unencodable > 0)
        replaceUnencodable();
    SetSavePoint();
    return SaveResult::Saved;
}
