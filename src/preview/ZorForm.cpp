/** @file ZorForm.cpp
 *  The dialogue preview window. */
#include "ZorForm.h"

#include "controls/DButton.h"
#include "DialogueBox.h"
#include "MarkupFragments.h"
#include "PreviewSelection.h"
#include "platform/ProgramFolder.h"
#include "SayConversion.h"
#include "script/ScriptFileText.h"
#include "prompt/UserPrompt.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Window layouts are given in twips, 15 to a pixel.
constexpr int twips(int value) { return value / 15; }

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

QFont buttonFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

// The two buttons' 16 x 16 pictures: a tick for writing back, a cross for leaving.
QPixmap drawTick()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1e, 0x8c, 0x2a), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    p.drawPath(path);
    return pixmap;
}

QPixmap drawCross()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xc0, 0x28, 0x28), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return pixmap;
}

// Spaces only, as the editor's own trimming does; line breaks at the ends stay.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// The selection's own line end, so the text goes back as it came; the document's when it has none.
QString lineEndOf(const QString &text, const PreviewSelection *selection)
{
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (at >= 0) {
        if (text.at(at) == QLatin1Char('\n'))
            return QStringLiteral("\n");
        return text.mid(at + 1, 1) == QLatin1String("\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return selection ? selection->lineEnd() : QStringLiteral("\r\n");
}

} // namespace

ZorForm::ZorForm(PreviewSelection *selection, QWidget *parent, const QString &folder)
    : QDialog(parent),
      m_selection(selection),
      m_folder(folder.isEmpty() ? ProgramFolder() + QStringLiteral("/TEMP") : folder)
{
    setWindowTitle(QStringLiteral("#Say段脚本模拟显示"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(14640), twips(6600));

    m_image1 = new QFrame(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(twipsRect(0, 0, 5790, 6000));
    m_image1->setFrameShape(QFrame::NoFrame);
    m_image1->setAutoFillBackground(true);
    m_image1->setBackgroundRole(QPalette::Window);

    m_webBrowser1 = new DialogueBox(m_folder, m_image1);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));

    m_frame1 = new QGroupBox(QStringLiteral("脚本区"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(twipsRect(5880, 120, 8655, 5895));

    m_text1 = new QPlainTextEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twipsRect(120, 240, 8415, 5535));
    m_text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setTabChangesFocus(true); // Tab walks to the buttons, as in any dialog

    m_command1 = new DButton(this, QStringLiteral("Command1"));
    m_command1->setGeometry(twipsRect(11520, 6120, 1575, 375));
    m_command1->caption(QStringLiteral("更新编辑区"));
    m_command1->Font(buttonFont());
    m_command1->Picture(drawTick());
    // Writing back before the selection is in the script box would replace it with nothing.
    m_command1->Enabled(false);

    m_command3 = new DButton(this, QStringLiteral("Command3"));
    m_command3->setGeometry(twipsRect(13200, 6120, 1335, 375));
    m_command3->caption(QStringLiteral("退  出"));
    m_command3->Font(buttonFont());
    m_command3->Picture(drawCross());
    m_command3->Cancel(true);

    // Walking the conversation: back, the label's place in the editor, the labels walked, and the
    // label's dialogue blocks, along the bottom beside the window's two buttons.
    m_back = new DButton(this, QStringLiteral("BackButton"));
    m_back->setGeometry(8, 408, 60, 25);
    m_back->caption(QStringLiteral("返回"));
    m_back->Font(buttonFont());
    m_back->Enabled(false);
    m_showInEditor = new DButton(this, QStringLiteral("ShowInEditorButton"));
    m_showInEditor->setGeometry(72, 408, 112, 25);
    m_showInEditor->caption(QStringLiteral("在编辑区中显示"));
    m_showInEditor->Font(buttonFont());
    m_showInEditor->Enabled(false);
    m_crumbs = new QLabel(this);
    m_crumbs->setObjectName(QStringLiteral("Breadcrumbs"));
    m_crumbs->setGeometry(192, 408, 296, 25);
    m_crumbs->setTextFormat(Qt::PlainText);
    m_blockTabs = new QTabBar(this);
    m_blockTabs->setObjectName(QStringLiteral("BlockTabs"));
    m_blockTabs->setGeometry(492, 406, 268, 28);
    m_blockTabs->setDrawBase(false);
    m_blockTabs->setExpanding(false);
    m_blockTabs->setElideMode(Qt::ElideRight);
    m_blockTabs->setUsesScrollButtons(true);
    m_blockTabs->hide();

    setTabOrder(m_text1, m_command1);
    setTabOrder(m_command1, m_command3);
    setTabOrder(m_command3, m_back);
    setTabOrder(m_back, m_showInEditor);
    setTabOrder(m_showInEditor, m_blockTabs);
    m_text1->setFocus();

    // Typing never waits for the box: a change only asks for a render, which runs when none is
    // in flight, with the text as it is then.
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, [this] { startRender(); });
    m_conversion = new QFutureWatcher<QString>(this);
    connect(m_conversion, &QFutureWatcher<QString>::finished, this, [this] { showConverted(m_conversion->result()); });

    connect(m_text1, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(); });
    connect(m_command1, &DButton::Click, this, [this] { Command1_Click(); });
    connect(m_command3, &DButton::Click, this, [this] { Command3_Click(); });
    connect(m_back, &DButton::Click, this, [this] { goBack(); });
    connect(m_showInEditor, &DButton::Click, this, [this] { showInEditor(); });
    connect(m_blockTabs, &QTabBar::currentChanged, this, [this](int index) { showBlock(index); });
    connect(m_webBrowser1, &DialogueBox::choiceFollowed, this, [this](const QString &label) { followChoice(label); });

    Form_Load();
}

ZorForm::~ZorForm() { m_closing = true; }

void ZorForm::Form_Load()
{
    // Two pixels of the box on every side lie outside Image1 and are clipped by it.
    m_webBrowser1->setGeometry(-twips(30), -twips(30), m_image1->width() + twips(60), m_image1->height() + twips(60));
    // The box read its page files as it was made; the selection comes in once the window runs, as
    // it did when a page loaded.
    QTimer::singleShot(0, this, [this] { WebBrowser1_DocumentComplete(); });
}

void ZorForm::showEvent(QShowEvent *event)
{
    if (!m_centred) {
        m_centred = true;
        if (QScreen *s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void ZorForm::WebBrowser1_DocumentComplete()
{
    if (m_showing || m_closing)
        return;
    QString selection = m_selection ? m_selection->selectedText() : QString();
    m_lineEnd = lineEndOf(selection, m_selection);
    selection.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    selection.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The walk starts at the label whose section holds the selection.
    WalkStep opened;
    m_document.reset();
    if (m_selection) {
        QByteArray text;
        ScriptReading reading;
        ScriptLabelTable labels;
        if (textOf(m_host.documentPath, text) == FileProblem::None) {
            m_document = m_host.documentReading && m_host.documentReading(reading, labels)
                ? ScriptFileCache::fromReading(m_host.documentPath, text, std::move(reading), std::move(labels))
                : ScriptFileCache::read(m_host.documentPath, text);
            opened.stop = DialogueWalker::stopAt(*m_document, m_selection->selectionLine());
        }
    }
    opened.stop.blocks.clear();
    m_walk = {opened};
    m_originalText = selection;
    m_openedText = selection;
    m_text1->setPlainText(selection);
    showWalkStep();
    m_showing = true;
    m_command1->Enabled(true);
    emit Showing();
}

void ZorForm::Text1_Change()
{
    m_renderWanted = true;
    if (!m_renderBusy)
        m_renderTimer.start();
}

void ZorForm::startRender()
{
    if (m_renderBusy || !m_renderWanted || m_closing)
        return;
    m_renderBusy = true;
    m_renderWanted = false;
    // The script box holds bare line feeds; the conversion splits lines at CR LF. It runs beside
    // the window: a megabyte of dialogue takes a good part of a second.
    if (!m_pageMessage.isEmpty()) {
        showConverted(QStringLiteral("<span class=\"zor-missing\">") + EscapeHtml(m_pageMessage)
                      + QStringLiteral("</span>"));
        return;
    }
    QString script = m_text1->toPlainText();
    script.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m_conversion->setFuture(QtConcurrent::run([script] { return ConvertSay(script); }));
}

void ZorForm::showConverted(const QString &html)
{
    if (m_closing)
        return;
    m_webBrowser1->ShowDialogue(html);
    renderDone();
}

void ZorForm::renderDone()
{
    if (m_closing)
        return;
    m_renderBusy = false;
    ++m_renderCount;
    emit Rendered();
    if (m_renderWanted)
        m_renderTimer.start();
}

void ZorForm::Command1_Click()
{
    if (!m_showing)
        return;
    writeBack();
    accept();
}

void ZorForm::writeBack()
{
    if (!m_selection)
        return;
    // The opened block, wherever the walk is: blocks reached by walking are only shown.
    QString text = trimBlanks(m_walk.size() > 1 ? m_openedText : m_text1->toPlainText());
    text.replace(QLatin1Char('\n'), m_lineEnd);
    m_selection->replaceSelection(text);
}

QVector<DialogueStop> ZorForm::Walk() const
{
    QVector<DialogueStop> stops;
    for (const WalkStep &step : m_walk)
        stops << step.stop;
    return stops;
}

FileProblem ZorForm::textOf(const QString &path, QByteArray &utf8) const
{
    // The opened document as it is in the editor; other open documents as their editors hold
    // them; the rest from the disk.
    if (m_selection && (path.isEmpty() || path == m_host.documentPath)) {
        utf8 = m_selection->documentText();
        return FileProblem::None;
    }
    if (path.isEmpty())
        return FileProblem::Missing;
    if (m_host.openText && m_host.openText(path, utf8))
        return FileProblem::None;
    return readScriptFile(path, utf8);
}

void ZorForm::followChoice(const QString &label)
{
    if (!m_showing || m_walk.isEmpty())
        return;
    const DialogueStop &here = m_walk.last().stop;
    const QString path = m_walk.size() == 1 ? m_host.documentPath : here.path;
    // The opened document is the one read when the preview opened; another file is read now.
    QByteArray text;
    if ((!m_document || path != m_document->path) && textOf(path, text) != FileProblem::None)
        text.clear();
    DialogueWalker walker([this](const QString &file, QByteArray &utf8) { return textOf(file, utf8); });
    walker.setKnown(m_document);
    if (m_walk.size() == 1)
        m_openedText = m_text1->toPlainText();
    // The choice is read where it stands: its block, and the files that block runs in.
    DialogueStop from = here;
    from.path = path;
    m_walk.append({walker.follow(from, text, label), 0});
    showWalkStep();
}

void ZorForm::goBack()
{
    if (m_walk.size() < 2)
        return;
    m_walk.removeLast();
    showWalkStep();
}

void ZorForm::showWalkStep()
{
    const WalkStep &step = m_walk.last();
    QStringList names;
    for (const WalkStep &s : m_walk)
        names << (s.stop.name.isEmpty() ? QStringLiteral("选区") : s.stop.shownName());
    // A walk longer than its line keeps its end, the label shown now; the tip holds it whole.
    const QString walk = names.join(QStringLiteral(" › "));
    m_crumbs->setText(m_crumbs->fontMetrics().elidedText(walk, Qt::ElideLeft, m_crumbs->contentsRect().width()));
    m_crumbs->setToolTip(walk);
    const bool walked = m_walk.size() > 1;
    m_back->Enabled(walked);
    m_showInEditor->Enabled(walked && step.stop.found() && !step.stop.path.isEmpty());

    const QSignalBlocker quiet(m_blockTabs);
    while (m_blockTabs->count() > 0)
        m_blockTabs->removeTab(0);
    if (walked) {
        for (const SayBlock &block : step.stop.blocks)
            m_blockTabs->addTab(block.caption);
        m_blockTabs->setCurrentIndex(step.block);
    }
    m_blockTabs->setVisible(walked && !step.stop.blocks.isEmpty());
    showBlock(walked ? step.block : -1);
}

void ZorForm::showBlock(int index)
{
    const bool walked = m_walk.size() > 1;
    WalkStep &step = m_walk.last();
    m_pageMessage.clear();
    QString text;
    if (!walked) {
        text = m_openedText;
    } else if (step.stop.serverAnswered) {
        m_pageMessage = step.stop.name + QStringLiteral(" 由服务器处理（结束对话或商人功能），脚本中没有它的对话");
    } else if (!step.stop.found()) {
        m_pageMessage = QStringLiteral("未找到标签 ") + step.stop.name;
    } else if (step.stop.blocks.isEmpty()) {
        m_pageMessage = QStringLiteral("标签 ") + step.stop.name + QStringLiteral(" 没有 #SAY 对话");
    } else {
        step.block = qBound(0, index, int(step.stop.blocks.size()) - 1);
        text = step.stop.blocks.at(step.block).text;
    }
    m_text1->setReadOnly(walked);
    // A block reached by walking is only shown, never written back: it says so and looks it.
    m_frame1->setTitle(walked ? QStringLiteral("脚本区（只读）") : QStringLiteral("脚本区"));
    QPalette look = palette();
    if (walked)
        look.setBrush(QPalette::Base, look.window());
    m_text1->setPalette(look);
    if (m_text1->toPlainText() != text)
        m_text1->setPlainText(text);
    Text1_Change();
}

void ZorForm::showInEditor()
{
    if (m_walk.size() < 2 || !m_walk.last().stop.found())
        return;
    const DialogueStop stop = m_walk.last().stop;
    if (m_selection && trimBlanks(m_openedText) != trimBlanks(m_originalText)) {
        const QMessageBox::StandardButton answer = UserPrompt::current().question(
            QStringLiteral("脚本区中的修改还没有更新到编辑区。\r\n是否先更新编辑区?"), QStringLiteral("已修改"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, QMessageBox::Yes,
            QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes)
            writeBack();
    }
    if (m_host.showInEditor)
        m_host.showInEditor(stop.path, stop.line);
    accept();
}

void ZorForm::Command3_Click() { reject(); }
