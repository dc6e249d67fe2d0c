/** @file LabelOutline.cpp
 *  Reading a document's labels in slices, and moving to a label. */
#include "LabelOutline.h"

#include <Qsci/qsciscintillabase.h>

#include <memory>

using Sc = QsciScintillaBase;

LabelOutline::LabelOutline(QObject *parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { startScan(); });
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &LabelOutline::scanSlice);
}

void LabelOutline::setEditor(QsciScintillaBase *sci)
{
    if (sci == m_sci && sci)
        return;
    disconnect(m_modifiedConnection);
    m_sci = sci;
    m_reading = ScriptReading();
    m_table = ScriptLabelTable();
    stopScan();
    m_stale = true;
    if (sci) {
        // Only a change of the text makes the reading stale: the component also reports its
        // styling and indicators as changed content. A change it made with these notices masked
        // (loading a file) is told by textChanged; a command right after an edit never takes the
        // reading before it for current, as the before-notice tells at once.
        m_modifiedConnection = connect(sci, &Sc::SCN_MODIFIED, this, [this](int, int type) {
            if (type & (Sc::SC_MOD_INSERTTEXT | Sc::SC_MOD_DELETETEXT | Sc::SC_MOD_BEFOREINSERT | Sc::SC_MOD_BEFOREDELETE))
                textChanged();
        });
        if (reads())
            startScan();
    }
    emit labelsChanged();
}

QsciScintillaBase *LabelOutline::editor() const { return m_sci; }

void LabelOutline::setWanted(bool wanted)
{
    m_wanted = wanted;
    if (!reads()) {
        m_pause.stop();
        if (m_scanning) {
            stopScan();
            m_stale = true;
        }
    } else if (m_stale && m_sci && !m_scanning) {
        startScan();
    }
}

void LabelOutline::readInSlices()
{
    m_asked = true;
    if (m_stale && m_sci && !m_scanning)
        startScan();
}

void LabelOutline::textChanged()
{
    m_stale = true;
    // A change while reading makes what was read worthless: read again after the pause.
    if (m_scanning)
        stopScan();
    if (reads())
        m_pause.start();
}

void LabelOutline::stopScan()
{
    m_slice.stop();
    m_job.abandon();
    m_copy = QByteArray();
    m_scanning = false;
}

void LabelOutline::startScan(bool offThreadAllowed)
{
    if (!m_sci)
        return;
    stopScan();
    const qsizetype length = qsizetype(m_sci->SendScintilla(Sc::SCI_GETLENGTH));
    m_scanned = 0;
    m_scanning = true;
    m_stale = false;
    m_offThread = offThreadAllowed && length > ReadAtOnceBytes;
    if (m_offThread) {
        m_copy.reserve(length);
    } else {
        m_scanner = ScriptReader();
        m_scanTable = ScriptLabelTable();
        m_scanTable.reserve(labelRoomFor(length));
    }
    scanSlice();
    if (m_scanning && !m_job.isRunning())
        m_slice.start();
}

void LabelOutline::copySlice()
{
    const qsizetype length = qsizetype(m_sci->SendScintilla(Sc::SCI_GETLENGTH));
    const qsizetype take = qMin(CopyBytes, length - m_scanned);
    if (take > 0) {
        const auto *text = reinterpret_cast<const char *>(
            m_sci->SendScintilla(Sc::SCI_GETRANGEPOINTER, static_cast<unsigned long>(m_scanned), long(take)));
        if (text)
            m_copy.append(text, take);
        m_scanned += take;
    }
    if (m_scanned < length)
        return;
    m_slice.stop();
    // The reading and its label table are made on a worker and handed over whole.
    m_job.start([this, text = std::move(m_copy)](JobRun &run) {
        ScriptReader reader;
        for (qsizetype at = 0; at < text.size(); at += CopyBytes) {
            if (run.stopRequested())
                return;
            reader.feed(text.constData() + at, qMin(CopyBytes, text.size() - at));
        }
        reader.finish();
        auto reading = std::make_shared<ScriptReading>(reader.takeReading());
        auto table = std::make_shared<ScriptLabelTable>();
        table->reserve(labelRoomFor(text.size()));
        table->update(*reading);
        if (run.stopRequested())
            return;
        run.finish([this, reading, table] {
            m_reading = std::move(*reading);
            m_table = std::move(*table);
            m_scanning = false;
            m_asked = false;
            emit labelsChanged();
        });
    });
}

void LabelOutline::scanSlice()
{
    if (!m_sci || !m_scanning) {
        stopScan();
        return;
    }
    if (m_offThread) {
        copySlice();
        return;
    }
    const qsizetype length = qsizetype(m_sci->SendScintilla(Sc::SCI_GETLENGTH));
    const qsizetype take = qMin(SliceBytes, length - m_scanned);
    if (take > 0) {
        // A range pointer moves the buffer's gap by at most one slice, unlike the whole-text pointer.
        const auto *text = reinterpret_cast<const char *>(
            m_sci->SendScintilla(Sc::SCI_GETRANGEPOINTER, static_cast<unsigned long>(m_scanned), long(take)));
        if (text)
            m_scanner.feed(text, take);
        m_scanned += take;
        // The table grows with each slice, so that the last slice does not index every label at once.
        m_scanTable.update(m_scanner.reading());
    }
    if (m_scanned >= length) {
        m_slice.stop();
        m_scanning = false;
        m_scanner.finish();
        m_scanTable.update(m_scanner.reading());
        m_reading = m_scanner.takeReading();
        m_table = std::move(m_scanTable);
        m_asked = false;
        emit labelsChanged();
    }
}

void LabelOutline::readNow()
{
    if (!m_sci || isCurrent())
        return;
    // A command waits: read here, also a large document whose reading was under way elsewhere.
    if (!m_scanning || m_offThread)
        startScan(false);
    while (m_scanning)
        scanSlice();
    m_slice.stop();
}

bool LabelOutline::readNowIfShort()
{
    if (m_sci && !isCurrent() && qsizetype(m_sci->SendScintilla(Sc::SCI_GETLENGTH)) <= ReadAtOnceBytes)
        readNow();
    return isCurrent();
}

void showLineInUpperThird(QsciScintillaBase *sci, int line)
{
    const long position = sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    sci->SendScintilla(Sc::SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    sci->SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(position));
    const long visible = sci->SendScintilla(Sc::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long onScreen = sci->SendScintilla(Sc::SCI_LINESONSCREEN);
    sci->SendScintilla(Sc::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(qMax(0L, visible - onScreen / 3)));
}
