/** @file LabelOutline.cpp
 *  Reading a document's labels in slices, and moving to a label. */
#include "LabelOutline.h"

#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

LabelOutline::LabelOutline(QObject *parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &LabelOutline::startScan);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &LabelOutline::scanSlice);
}

void LabelOutline::setEditor(QsciScintillaBase *sci)
{
    if (sci == m_sci && sci)
        return;
    disconnect(m_updateConnection);
    m_sci = sci;
    m_labels.clear();
    m_slice.stop();
    m_scanning = false;
    m_stale = true;
    if (sci) {
        // The update notice comes whatever modification events the document sends.
        m_updateConnection = connect(sci, &Sc::SCN_UPDATEUI, this, [this](int updated) {
            if (updated & Sc::SC_UPDATE_CONTENT)
                textChanged();
        });
        if (m_wanted)
            startScan();
    }
    emit labelsChanged();
}

QsciScintillaBase *LabelOutline::editor() const { return m_sci; }

void LabelOutline::setWanted(bool wanted)
{
    m_wanted = wanted;
    if (!wanted) {
        m_pause.stop();
        if (m_scanning) {
            m_slice.stop();
            m_scanning = false;
            m_stale = true;
        }
    } else if (m_stale && m_sci && !m_scanning) {
        startScan();
    }
}

void LabelOutline::textChanged()
{
    m_stale = true;
    // A change while reading makes what was read worthless: read again after the pause.
    if (m_scanning) {
        m_slice.stop();
        m_scanning = false;
    }
    if (m_wanted)
        m_pause.start();
}

void LabelOutline::startScan()
{
    if (!m_sci)
        return;
    m_scanner = LabelScanner();
    m_scanned = 0;
    m_scanning = true;
    m_stale = false;
    scanSlice();
    if (m_scanning)
        m_slice.start();
}

void LabelOutline::scanSlice()
{
    if (!m_sci) {
        m_slice.stop();
        m_scanning = false;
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
    }
    if (m_scanned >= length) {
        m_slice.stop();
        m_scanning = false;
        m_scanner.finish();
        m_labels = m_scanner.labels();
        emit labelsChanged();
    }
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

int findLabelLine(QsciScintillaBase *sci, const QString &name)
{
    const QByteArray wanted = "[@" + name.toUtf8() + "]";
    const long length = sci->SendScintilla(Sc::SCI_GETLENGTH);
    const long savedStart = sci->SendScintilla(Sc::SCI_GETTARGETSTART);
    const long savedEnd = sci->SendScintilla(Sc::SCI_GETTARGETEND);
    const long savedFlags = sci->SendScintilla(Sc::SCI_GETSEARCHFLAGS);
    sci->SendScintilla(Sc::SCI_SETSEARCHFLAGS, Sc::SCFIND_MATCHCASE);
    int found = -1;
    long from = 0;
    while (from < length) {
        sci->SendScintilla(Sc::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
        sci->SendScintilla(Sc::SCI_SETTARGETEND, static_cast<unsigned long>(length));
        const long at = sci->SendScintilla(Sc::SCI_SEARCHINTARGET, uintptr_t(wanted.size()),
                                           wanted.constData());
        if (at < 0)
            break;
        // Only a line that defines the label counts, by the rule the outline lists labels with.
        const long line = sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const long lineStart = sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        QByteArray head(int(at - lineStart) + wanted.size(), Qt::Uninitialized);
        sci->SendScintilla(Sc::SCI_GETTEXTRANGE, lineStart, at + long(wanted.size()), head.data());
        if (labelDefinedBy(QString::fromUtf8(head)) == name) {
            found = int(line);
            break;
        }
        from = at + 1;
    }
    sci->SendScintilla(Sc::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(savedFlags));
    sci->SendScintilla(Sc::SCI_SETTARGETSTART, static_cast<unsigned long>(savedStart));
    sci->SendScintilla(Sc::SCI_SETTARGETEND, static_cast<unsigned long>(savedEnd));
    return found;
}
