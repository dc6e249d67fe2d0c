/** @file ConversationTools.cpp
 *  The preview's walk and the conversation map, seen from the main window. */
#include "ConversationTools.h"

#include "CommandIds.h"
#include "flowmap/ConversationMapWindow.h"
#include "navigate/DocumentNeighbourhood.h"
#include "platform/FileName.h"
#include "navigate/LabelOutline.h"
#include "navigate/ScriptDocument.h"
#include "script/ScriptReader.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"

#include <QAction>
#include <QFileInfo>
#include <Qsci/qsciscintillabase.h>

namespace {

using Sc = QsciScintillaBase;

int caretLine(clsScintilla *sci)
{
    return int(sci->SendEditor(Sc::SCI_LINEFROMPOSITION, sci->SendEditor(Sc::SCI_GETCURRENTPOS, 0)));
}

/// The document's own reading, brought up to date first: the map and its preview are commands a
/// person waits for.
const ScriptReading &currentReading(frmDoc *doc)
{
    LabelOutline *outline = doc->scriptDocument()->reading();
    outline->readNow();
    return outline->reading();
}

} // namespace

ConversationTools::ConversationTools(frmMain *main) : QObject(main), m_main(main) {}

frmDoc *ConversationTools::documentOfFile(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo wanted(path);
    for (frmDoc *doc : m_main->Documents()) {
        if (!doc->strFile.isEmpty() && (doc->strFile == path || QFileInfo(doc->strFile) == wanted))
            return doc;
    }
    return nullptr;
}

void ConversationTools::showDocument(frmDoc *doc) { m_main->SelectTab(doc->Tag); }

PreviewWalkHost ConversationTools::walkHost(frmDoc *doc)
{
    PreviewWalkHost host;
    host.documentPath = doc ? doc->strFile : QString();
    const QPointer<frmDoc> opened(doc);
    host.documentReading = [opened](ScriptReading &reading, ScriptLabelTable &labels) {
        if (!opened)
            return false;
        LabelOutline *outline = opened->scriptDocument()->reading();
        outline->readNow();
        reading = outline->reading();
        labels = outline->table();
        return outline->isCurrent();
    };
    host.openText = [this](const QString &path, QByteArray &utf8) {
        frmDoc *open = documentOfFile(path);
        if (!open)
            return false;
        utf8 = open->sciMain->Text().toUtf8();
        return true;
    };
    host.showInEditor = [this](const QString &path, int line) {
        m_main->OpenDoc(path);
        if (frmDoc *shown = documentOfFile(path)) {
            showDocument(shown);
            shown->sciMain->GotoLine(line);
            shown->sciMain->SetFocus();
        }
    };
    return host;
}

void ConversationTools::ShowMap()
{
    frmDoc *doc = m_main->ActiveForm();
    if (!doc) {
        UserPrompt::current().message(QStringLiteral("请先打开一个脚本。"), QStringLiteral("提示"), QMessageBox::Ok,
                                      QMessageBox::Information);
        return;
    }
    if (!m_map) {
        m_map = new ConversationMapWindow(m_main);
        m_map->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_map, &ConversationMapWindow::labelClicked, this, [this](int line) { moveCaretTo(line); });
        connect(m_map, &ConversationMapWindow::previewRequested, this, [this](int line) { previewAt(line); });
    }
    m_mapDocument = doc;
    // References into other files lead where a jump would go: the files around are read from the
    // disk (the open documents' unsaved changes aside).
    const DocumentNeighbourhood around({});
    m_map->showScript(FileNameForDisplay(doc->Caption()), currentReading(doc), caretLine(doc->sciMain), doc->strFile,
                      &around);
    m_map->show();
    m_map->raise();
    m_map->activateWindow();
}

void ConversationTools::moveCaretTo(int line)
{
    if (!m_mapDocument)
        return;
    showDocument(m_mapDocument);
    m_mapDocument->sciMain->GotoLine(line);
}

void ConversationTools::previewAt(int line)
{
    if (!m_mapDocument)
        return;
    clsScintilla *sci = m_mapDocument->sciMain;
    // The label's first "#SAY" or "#ELSESAY" block, selected as a person would select it for the preview.
    const ScriptReading &reading = currentReading(m_mapDocument);
    const int section = reading.sectionAt(line);
    const QString name = section >= 0 ? reading.sections.at(section).name : QString();
    ScriptBlock say;
    say.lastLine = -1;
    const QVector<ScriptBlock> dialogue = section >= 0 ? reading.dialogueOf(section) : QVector<ScriptBlock>();
    for (const ScriptBlock &block : dialogue) {
        if (block.kind != ScriptBlock::Dialogue) {
            say = block;
            break;
        }
    }
    showDocument(m_mapDocument);
    sci->GotoLine(line);
    if (say.lastLine < 0) {
        // The box was chosen, not a selection: what it lacks is the label's, not the person's.
        UserPrompt::current().message(QStringLiteral("标签 %1 没有 #SAY 对话，无法模拟显示。").arg(name),
                                      QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    sci->SetSel(sci->SendEditor(Sc::SCI_POSITIONFROMLINE, say.line),
                sci->SendEditor(Sc::SCI_GETLINEENDPOSITION, say.lastLine));
    // As the toolbar's preview button does.
    if (QAction *preview = m_main->commands().action(CommandId::ToolPreview))
        preview->trigger();
}
