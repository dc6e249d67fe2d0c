/** @file LabelJumper.cpp
 *  Reading the reference under a position and moving to its label. */
#include "LabelJumper.h"

#include "LabelOutline.h"
#include "LabelIndex.h"
#include "ScriptFolder.h"
#include "ScriptPointer.h"
#include "ServerLabels.h"

#include <QMouseEvent>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

LabelJumper::LabelJumper(QsciScintillaBase *sci) : QObject(sci), m_sci(sci)
{
    setObjectName(QStringLiteral("LabelJumper"));
    sci->viewport()->installEventFilter(this);
}

LabelJumper *LabelJumper::of(QsciScintillaBase *sci)
{
    if (!sci)
        return nullptr;
    // Kept as a property of the component, so each document has its own history.
    if (auto *jumper = sci->property("zorLabelJumper").value<LabelJumper *>())
        return jumper;
    auto *jumper = new LabelJumper(sci);
    sci->setProperty("zorLabelJumper", QVariant::fromValue(jumper));
    return jumper;
}

bool LabelJumper::jumpFromCaret()
{
    return m_sci && jumpFrom(m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
}

bool LabelJumper::readingReady()
{
    // A large document is read in slices between events first, and the jump follows.
    return LabelOutline::of(m_sci)->readNowIfShort();
}

void LabelJumper::afterReading(const std::function<void()> &then)
{
    // A large document: read it between events, then act (the last request wins).
    LabelOutline *reading = LabelOutline::of(m_sci);
    disconnect(m_pending);
    m_pending = connect(reading, &LabelOutline::labelsChanged, this, [this, reading, then] {
        if (!reading->isCurrent())
            return;
        disconnect(m_pending);
        then();
    });
    reading->readInSlices();
}

bool LabelJumper::jumpFrom(long position)
{
    if (!m_sci)
        return false;
    if (readingReady())
        return jumpFromRead(position);
    afterReading([this, position] { jumpFromRead(position); });
    return true;
}

void LabelJumper::whenReadable(const std::function<void()> &then)
{
    if (!m_sci)
        return;
    if (readingReady())
        then();
    else
        afterReading(then);
}

ScriptPointer LabelJumper::pointerAt(long position) const
{
    if (!m_sci)
        return {};
    position = qMin(position, long(m_sci->SendScintilla(Sc::SCI_GETLENGTH)));
    const auto line = static_cast<unsigned long>(m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION,
                                                                     static_cast<unsigned long>(position)));
    const long lineStart = m_sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, line);
    const long lineEnd = m_sci->SendScintilla(Sc::SCI_GETLINEENDPOSITION, line);
    QByteArray utf8(int(lineEnd - lineStart), Qt::Uninitialized);
    if (!utf8.isEmpty())
        m_sci->SendScintilla(Sc::SCI_GETTEXTRANGE, lineStart, lineEnd, utf8.data());
    return scriptPointerAt(utf8, int(line), int(position - lineStart), LabelOutline::of(m_sci)->table());
}

bool LabelJumper::jumpFromRead(long position)
{
    if (!m_sci)
        return false;
    const LabelOutline *reading = LabelOutline::of(m_sci);
    const ScriptPointer pointer = pointerAt(position);
    if (pointer.kind == ScriptPointer::Call)
        return followCall(pointer.call.path, pointer.call.labelTail, position);
    if (pointer.kind != ScriptPointer::Reference)
        return false;
    switch (pointer.target.kind) {
    case ScriptLabelTable::Target::Section:
        remember(position);
        showLineInUpperThird(m_sci, reading->reading().sections.at(pointer.target.index).line);
        return true;
    case ScriptLabelTable::Target::Call: {
        // A label the script calls in from another file: it is that file's.
        const ScriptCall &call = reading->reading().calls.at(pointer.target.index);
        return followCall(call.path, call.labelTail, position);
    }
    default:
        emit notice(unresolvedNotice(pointer.reference), position);
        return false;
    }
}

QString LabelJumper::unresolvedNotice(const ScriptReference &reference)
{
    const QString name = QString(reference.atCount(), QLatin1Char('@')) + reference.plainName();
    if (serverAnsweredLabels().resolve(reference).isValid())
        return QStringLiteral("%1 由服务器处理（结束对话或商人功能），脚本中没有这个标签").arg(name);
    return QStringLiteral("未找到标签 %1").arg(name);
}

bool LabelJumper::followCall(const QString &callPath, const QString &labelText, long position)
{
    const QString folder = ScriptFolder::of(m_pathSource ? m_pathSource() : QString());
    const QString file = folder.isEmpty() ? QString() : ScriptFolder(folder).resolve(callPath);
    if (file.isEmpty()) {
        emit notice(folder.isEmpty() ? QStringLiteral("未找到文件 %1（没有 QuestDiary 脚本目录）").arg(callPath)
                                     : QStringLiteral("未找到文件 %1").arg(callPath),
                    position);
        return false;
    }
    remember(position);
    emit fileJumpRequested(file, labelText);
    return true;
}

bool LabelJumper::showLabel(const QString &labelText)
{
    if (!m_sci)
        return false;
    if (readingReady())
        return showLabelRead(labelText);
    afterReading([this, labelText] { showLabelRead(labelText); });
    return true;
}

bool LabelJumper::showLabelRead(const QString &labelText)
{
    const LabelOutline *reading = LabelOutline::of(m_sci);
    const ScriptLabelTable::Target target = reading->table().resolve(labelText, false);
    if (target.kind == ScriptLabelTable::Target::Section) {
        showLineInUpperThird(m_sci, reading->reading().sections.at(target.index).line);
        return true;
    }
    const qsizetype comment = labelText.indexOf(QLatin1Char(';'));
    emit notice(QStringLiteral("未找到标签 @%1").arg(labelText.left(comment < 0 ? labelText.size() : comment).trimmed()),
                m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
    return false;
}

void LabelJumper::showLine(int line)
{
    if (!m_sci)
        return;
    remember(m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
    showLineInUpperThird(m_sci, line);
}

void LabelJumper::remember(long position)
{
    m_origins.append(position);
    if (m_origins.size() > HistoryLength)
        m_origins.removeFirst();
    emit jumped();
}

bool LabelJumper::goBack()
{
    if (!m_sci || m_origins.isEmpty())
        return false;
    const long position = qMin(m_origins.takeLast(), m_sci->SendScintilla(Sc::SCI_GETLENGTH));
    m_sci->SendScintilla(Sc::SCI_GOTOPOS, static_cast<unsigned long>(position));
    m_sci->SendScintilla(Sc::SCI_SCROLLCARET);
    return true;
}

bool LabelJumper::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+click follows a reference; the click is the component's when there is none under it.
    if (event->type() == QEvent::MouseButtonPress && m_sci) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier) {
            const QPoint at = mouse->position().toPoint();
            const long position = m_sci->SendScintilla(Sc::SCI_POSITIONFROMPOINTCLOSE,
                                                       static_cast<unsigned long>(at.x()), long(at.y()));
            if (position >= 0 && jumpFrom(position))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
