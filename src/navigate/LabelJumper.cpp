/** @file LabelJumper.cpp
 *  Reading the reference under a position and moving to its label. */
#include "LabelJumper.h"

#include "LabelOutline.h"
#include "ScriptLabels.h"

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

bool LabelJumper::jumpFrom(long position)
{
    if (!m_sci)
        return false;
    const auto line = static_cast<unsigned long>(m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION,
                                                                     static_cast<unsigned long>(position)));
    const long lineStart = m_sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, line);
    const long lineEnd = m_sci->SendScintilla(Sc::SCI_GETLINEENDPOSITION, line);
    QByteArray utf8(int(lineEnd - lineStart), Qt::Uninitialized);
    if (!utf8.isEmpty())
        m_sci->SendScintilla(Sc::SCI_GETTEXTRANGE, lineStart, lineEnd, utf8.data());
    // The column in characters of the line as the user sees it.
    const int column = int(QString::fromUtf8(utf8.left(int(position - lineStart))).size());
    const QString name = labelReferenceAt(QString::fromUtf8(utf8), column);
    if (name.isEmpty())
        return false;
    const int target = findLabelLine(m_sci, name);
    if (target < 0) {
        emit notice(QStringLiteral("未找到标签 @%1").arg(name));
        return false;
    }
    m_origins.append(position);
    if (m_origins.size() > HistoryLength)
        m_origins.removeFirst();
    showLineInUpperThird(m_sci, target);
    return true;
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
