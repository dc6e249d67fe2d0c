/** @file LabelJumper.cpp
 *  Reading the reference under a position and moving to its label. */
#include "LabelJumper.h"

#include "DocumentNeighbourhood.h"
#include "LabelOutline.h"
#include "script/LabelIndex.h"
#include "script/ScriptFolder.h"
#include "script/ScriptPointer.h"

#include <QMouseEvent>

#include <algorithm>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;

LabelJumper::LabelJumper(QsciScintillaBase *sci, LabelOutline *reading, QObject *parent)
    : QObject(parent),
      m_sci(sci),
      m_reading(reading)
{
    setObjectName(QStringLiteral("LabelJumper"));
    // The filter sits on the viewport because that is the widget that receives the editor's mouse
    // presses.
    sci->viewport()->installEventFilter(this);
}

bool LabelJumper::jumpFromCaret() { return m_sci && jumpFrom(m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS)); }

// True only when the outline can be used at once; otherwise callers defer the action with
// afterReading.
bool LabelJumper::readingReady()
{
    // A large document is read in slices between events first, and the jump follows.
    return m_reading && m_reading->readNowIfShort();
}

void LabelJumper::afterReading(const std::function<void()> &then)
{
    // A large document: read it between events, then act (the last request wins).
    LabelOutline *reading = m_reading;
    if (!reading)
        return;
    // Only one pending action is kept: the earlier connection is dropped, so a newer request
    // replaces one still waiting. The slot ignores labelsChanged until the reading is current,
    // then disconnects itself before acting, so the action runs once. Without an outline the
    // action never runs.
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
    // When the reading must wait, true is returned at once, meaning the request was taken; the
    // deferred jump's own result is dropped, and eventFilter still swallows the click.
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
    // The position is clamped to the document length; the line's bytes up to its end, without the
    // line break, are copied, and the column passed on is a byte offset from the line start.
    position = qMin(position, long(m_sci->SendScintilla(Sc::SCI_GETLENGTH)));
    const auto line =
        static_cast<unsigned long>(m_sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const long lineStart = m_sci->SendScintilla(Sc::SCI_POSITIONFROMLINE, line);
    const long lineEnd = m_sci->SendScintilla(Sc::SCI_GETLINEENDPOSITION, line);
    // The buffer is filled right away, and an empty line skips the copy.
    QByteArray utf8(int(lineEnd - lineStart), Qt::Uninitialized);
    if (!utf8.isEmpty())
        m_sci->SendScintilla(Sc::SCI_GETTEXTRANGE, lineStart, lineEnd, utf8.data());
    const LabelOutline *reading = m_reading;
    return scriptPointerAt(utf8, int(line), int(position - lineStart), reading->table(), &reading->reading());
}

LabelTarget LabelJumper::targetAt(long position) const
{
    LabelTarget target;
    if (!m_sci)
        return target;
    const LabelOutline *reading = m_reading;
    const ScriptPointer pointer = pointerAt(position);
    const QString home = path();
    // On a section header, only a label gives a target, pointing here at its own line; any pointer
    // other than a reference or a call returns a target with pointsAtLabel false.
    if (pointer.kind == ScriptPointer::Section) {
        if (pointer.section.isLabel()) {
            target.kind = LabelSite::Section;
            target.here = target.pointsAtLabel = true;
            target.path = home;
            target.line = pointer.section.line;
            target.label = pointer.section.label();
            target.written = pointer.section.name;
        }
        return target;
    }
    if (pointer.kind != ScriptPointer::Reference && pointer.kind != ScriptPointer::Call)
        return target;
    target.pointsAtLabel = true;
    const DocumentNeighbourhood around(m_textsSource);
    const LabelFile file = DocumentNeighbourhood::documentFile(home, reading->table(), reading->reading().calls);
    const LabelResolver resolver(file, &around);
    LabelSite site;
    if (pointer.kind == ScriptPointer::Call) {
        const QVector<ScriptCall> &calls = reading->reading().calls;
        // The call is found by its line among the document's calls; when none matches, the site
        // stays default and its kind decides the outcome.
        const auto call =
            std::find_if(calls.cbegin(), calls.cend(), [&](const ScriptCall &c) { return c.line == pointer.call.line; });
        if (call != calls.cend())
            site = resolver.callSite(int(call - calls.cbegin()));
        target.label = ScriptLabelTable::calledLabel(pointer.call);
        target.written = QLatin1Char('@') + target.label;
    } else {
        site = resolver.resolve(pointer.reference);
        // A found reference names the first nameLength characters of its tail; otherwise its plain
        // name is used. written puts back as many '@' as the reference had.
        target.label = site.isFound() ? pointer.reference.tail.left(site.nameLength) : pointer.reference.plainName();
        target.written = QString(pointer.reference.atCount(), QLatin1Char('@')) + target.label;
    }
    target.kind = site.kind;
    if (site.kind == LabelSite::Section) {
        target.path = site.file.path;
        target.line = site.line();
        // The name comes from the section found, without its first character, and the target is
        // here when that file's identity is this document's.
        target.label = site.sectionName().mid(1);
        target.here = site.file.identity == file.identity;
    } else if (site.kind == LabelSite::Called) {
        target.path = site.file.path;
        // value() gives a default call when the index is out of range, so callPath is then empty.
        target.callPath = reading->reading().calls.value(site.call).path;
    }
    return target;
}

bool LabelJumper::jumpFromRead(long position)
{
    if (!m_sci)
        return false;
    const LabelTarget target = targetAt(position);
    // A label header in this document is not a jump; false lets the click reach the editor.
    if (!target.pointsAtLabel || (target.here && pointerAt(position).kind == ScriptPointer::Section))
        return false;
    switch (target.kind) {
    case LabelSite::Section:
        remember(position);
        if (target.here)
            showLineInUpperThird(m_sci, target.line);
        else
            emit fileJumpRequested(target.path, target.line, target.label);
        return true;
    case LabelSite::Called:
        // The called file was not found; the notice differs by whether this document lies in a
        // script folder.
        if (target.path.isEmpty()) {
            const bool folder = !ScriptFolder::of(path()).isEmpty();
            emit notice(folder ? QStringLiteral("未找到文件 %1").arg(target.callPath)
                               : QStringLiteral("未找到文件 %1（没有 QuestDiary 脚本目录）").arg(target.callPath),
                        position);
            return false;
        }
        // The called file is there but not its label: it opens and says so.
        remember(position);
        // Line -1 asks for the file to be opened at its label, which showLabel then looks up by
        // name.
        emit fileJumpRequested(target.path, -1, target.label);
        return true;
    default:
        // When callers are not yet known and the target is not server-handled, the notice says the
        // folder has not been read yet instead of reporting the label missing.
        emit notice(DocumentNeighbourhood::callersKnown(path()) || target.kind == LabelSite::Server
                        ? unresolvedNotice(target)
                        : QStringLiteral("未找到标签 %1（脚本目录尚未读完，稍后再试）").arg(target.written),
                    position);
        return false;
    }
}

QString LabelJumper::unresolvedNotice(const LabelTarget &target)
{
    if (target.kind == LabelSite::Server)
        return QStringLiteral("%1 由服务器处理（结束对话或商人功能），脚本中没有这个标签").arg(target.written);
    return QStringLiteral("未找到标签 %1").arg(target.written);
}

bool LabelJumper::showLabel(int line, const QString &labelText)
{
    if (!m_sci)
        return false;
    if (readingReady())
        return showLabelRead(line, labelText);
    afterReading([this, line, labelText] { showLabelRead(line, labelText); });
    return true;
}

bool LabelJumper::showLabelRead(int line, const QString &labelText)
{
    const LabelOutline *reading = m_reading;
    // The name is the text before the first ';', trimmed: "start ; note" gives "start".
    const QString name =
        labelText.left(labelText.indexOf(QLatin1Char(';')) < 0 ? labelText.size() : labelText.indexOf(QLatin1Char(';')))
            .trimmed();
    // The label at the line the resolution found, as long as the text still has it there.
    for (const ScriptSection &section : reading->sections())
        if (line >= 0 && section.line == line && section.isLabel()
            && LabelIndex::fold(section.label()) == LabelIndex::fold(name)) {
            showLineInUpperThird(m_sci, line);
            return true;
        }
    // Otherwise the table's call entry, an index into sections, gives the line; failing both, a
    // notice is shown at the caret.
    const int entry = reading->table().callEntry(name);
    if (entry >= 0) {
        showLineInUpperThird(m_sci, reading->sections().at(entry).line);
        return true;
    }
    emit notice(QStringLiteral("未找到标签 @%1").arg(name), m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
    return false;
}

void LabelJumper::showLine(int line)
{
    if (!m_sci)
        return;
    // The caret is remembered before moving so goBack can return to it.
    remember(m_sci->SendScintilla(Sc::SCI_GETCURRENTPOS));
    showLineInUpperThird(m_sci, line);
}

void LabelJumper::remember(long position)
{
    m_origins.append(position);
    // The history is bounded by HistoryLength; once over, the oldest origin is dropped.
    if (m_origins.size() > HistoryLength)
        m_origins.removeFirst();
    emit jumped();
}

bool LabelJumper::goBack()
{
    if (!m_sci || m_origins.isEmpty())
        return false;
    // The document may have shrunk since the jump, so the saved position is clamped to its length
    // before the caret goes there.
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
        // Only a left press with Ctrl alone counts. SCI_POSITIONFROMPOINTCLOSE gives -1 away from
        // text, and when no jump is taken the press goes on to the editor.
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier) {
            const QPoint at = mouse->position().toPoint();
            const long position =
                m_sci->SendScintilla(Sc::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(at.x()), long(at.y()));
            if (position >= 0 && jumpFrom(position))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
