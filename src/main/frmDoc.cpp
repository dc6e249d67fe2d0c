/** @file frmDoc.cpp
 *  The document window. */
#include "frmDoc.h"

#include "platform/FileName.h"
#include "navigate/ScriptDocument.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmMain.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// The window has no parent widget; owner is kept for the status bar panels, the tabs and saving.
frmDoc::frmDoc(frmMain *owner) : QWidget(nullptr), m_owner(owner)
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/app_48.png")));
    resize(312, 213); // 4680 x 3195 twips

    sciMain = new clsScintilla(this);
    sciMain->CodePage = 936;
    sciMain->CharsetCode = 134;
    sciMain->CreateScintilla(this, true, owner);
    sciMain->ScrollWidth(2000);
    sciMain->Attach(this);
    sciMain->Folding(true);
    sciMain->ShowCallTips(true);
    sciMain->LineNumbers(true);
    sciMain->AutoIndent(true);
    sciMain->SetMarginWidth(0, 50);
    ApplyHighlighter(*sciMain, QStringLiteral("ZOR"));
    // The script document reads the editor's component and follows each text change through the
    // connection below.
    m_script = new ScriptDocument(sciMain->SCI, this);
    connect(sciMain, &clsScintilla::TextChanged, m_script, &ScriptDocument::textChanged);

    // The status bar speaks of the active document only: a document changed while another one is
    // active (a write-back from the preview, say) shows its state when it is activated.
    connect(sciMain, &clsScintilla::SavePointLeft, this, [this] { showModifiedMark(); });
    connect(sciMain, &clsScintilla::SavePointReached, this, [this] { showModifiedMark(); });
    connect(sciMain, &clsScintilla::UpdateUI, this, [this] { showCaretPosition(); });
    // Typing, saving or loading again is acting on the document: its file may be asked about again.
    connect(sciMain, &clsScintilla::TextChanged, this, [this] { DiskChangeAnswered = false; });
    connect(sciMain, &clsScintilla::SavePointReached, this, [this] { DiskChangeAnswered = false; });
}

frmDoc::~frmDoc() = default;

// Each status bar update below checks this, so a document that is not active never writes to the
// shared panels.
bool frmDoc::isActiveDocument() const { return m_owner->ActiveForm() == this; }

void frmDoc::showModifiedMark()
{
    if (!isActiveDocument())
        return;
    // Status panel 2 holds the modified mark and panel 1 the caret position.
    if (sciMain->Modified())
        m_owner->stbPanel(2)->setText(QStringLiteral("已编辑"));
    else
        m_owner->stbPanel(2)->clear();
}

void frmDoc::showCaretPosition()
{
    if (!isActiveDocument())
        return;
    m_owner->stbPanel(1)->setText(QStringLiteral("当前行: %1 列: %2 总行数: %3")
                                      .arg(sciMain->GetCurLine())
                                      .arg(sciMain->GetColumn())
                                      .arg(sciMain->GetLineCount()));
}

void frmDoc::ShowEncoding()
{
    QLabel *panel = m_owner->stbEncoding();
    // Cp936 is shown as GBK; any other kept encoding is shown by its name and saved as its
    // original bytes.
    if (KeptEncoding == FileEncoding::Cp936) {
        panel->setText(QStringLiteral("GBK"));
        panel->setToolTip(QStringLiteral("保存为简体中文 GBK 编码"));
    } else {
        panel->setText(QStringLiteral("原字节 (%1)").arg(fileEncodingName(KeptEncoding)));
        panel->setToolTip(QStringLiteral("文件的字节按打开时原样保存 (未转换); 新输入的字符按 GBK 编码保存"));
    }
}

void frmDoc::Activate()
{
    // The panel updates skipped while another document was active are all refreshed here; an empty
    // Tag means there is no tab to select.
    sciMain->SetFocus();
    showCaretPosition();
    showModifiedMark();
    ShowEncoding();
    if (!Tag.isEmpty())
        m_owner->SelectTab(Tag);
}

void frmDoc::MarkModified()
{
    // An undo step of the container's own: the text stays, the save point is left behind.
    sciMain->SendEditor(QsciScintillaBase::SCI_ADDUNDOACTION, 0, 0);
}

void frmDoc::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void frmDoc::placeChildren()
{
    int top = 0;
    if (m_splitNotice && !m_splitNotice->isHidden()) {
        // heightForWidth returns -1 when the frame gives no height for a width; then sizeHint is
        // used. For width 400 and a wrapped height of 46, the notice covers (0, 0, 400, 46) and
        // the editor starts at 46.
        top = m_splitNotice->heightForWidth(width());
        if (top < 0)
            top = m_splitNotice->sizeHint().height();
        m_splitNotice->setGeometry(0, 0, width(), top);
    }
    sciMain->SizeScintilla(0, top, width(), height() - top);
}

void frmDoc::ShowSplitViewNotice()
{
    // The notice is built once and kept; each call only resets its text and shows it again.
    if (!m_splitNotice) {
        m_splitNotice = new QFrame(this);
        m_splitNotice->setObjectName(QStringLiteral("SplitViewNotice"));
        m_splitNotice->setAutoFillBackground(true);
        m_splitNotice->setBackgroundRole(QPalette::ToolTipBase);
        auto *layout = new QHBoxLayout(m_splitNotice);
        layout->setContentsMargins(6, 3, 6, 3);
        auto *text = new QLabel(m_splitNotice);
        text->setObjectName(QStringLiteral("SplitViewText"));
        text->setWordWrap(true);
        text->setForegroundRole(QPalette::ToolTipText);
        auto *whole = new QPushButton(QStringLiteral("照常打开(&O)"), m_splitNotice);
        whole->setObjectName(QStringLiteral("LoadWhole"));
        whole->setToolTip(QStringLiteral("不分段，整行载入以便编辑和保存（每按一键可能要等上数秒）"));
        layout->addWidget(text, 1);
        layout->addWidget(whole);
        connect(whole, &QPushButton::clicked, this, [this] { loadWhole(); });
    }
    // The byte counts are written with Chinese locale grouping, for example 1,234,567.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    m_splitNotice->findChild<QLabel *>(QStringLiteral("SplitViewText"))
        ->setText(QStringLiteral("此文件有一行长达 %1 字节，编辑这样的行每按一键都要等上数秒。"
                                 "现为只读显示：长行每 %2 字节分为一段，不会保存。")
                      .arg(chinese.toString(sciMain->LongestLineBytes()), chinese.toString(clsScintilla::LongLinePiece)));
    m_splitNotice->show();
    placeChildren();
}

void frmDoc::loadWhole()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const clsScintilla::LoadResult result = sciMain->LoadFile(strFile, clsScintilla::LongLines::Keep);
    // The wait cursor is restored before any message appears.
    QApplication::restoreOverrideCursor();
    // When the load fails, the notice and the split view stay as they were.
    if (result != clsScintilla::LoadResult::Loaded) {
        UserPrompt::current().message(
            QStringLiteral("无法打开文件 %1\r\n%2").arg(FileNameForDisplay(strFile), sciMain->LastError()),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The person chose on opening whether to convert the file's encoding; the whole text follows
    // that choice as the view did.
    const FileEncoding encoding = sciMain->LoadedEncoding();
    // Conversion runs only when the person chose GBK and the file's own encoding differs; if it
    // fails, the document falls back to keeping the original bytes, and the status bar says so.
    if (KeptEncoding == FileEncoding::Cp936 && encoding != FileEncoding::Cp936
        && !sciMain->ConvertLoadedText(strFile, encoding)) {
        UserPrompt::current().message(QStringLiteral("无法转换文件 %1, 文件的字节保持原样.\r\n%2")
                                          .arg(FileNameForDisplay(strFile), sciMain->LastError()),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        KeptEncoding = encoding;
        ShowEncoding();
    }
    // The notice is hidden only after a whole load, so placeChildren hands the editor the full
    // height.
    m_splitNotice->hide();
    placeChildren();
    sciMain->SetFocus();
}

void frmDoc::Caption(const QString &caption)
{
    // The raw name is kept for Caption(); only the title shows the display form.
    m_caption = caption;
    setWindowTitle(FileNameForDisplay(caption));
}

void frmDoc::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the window open and its text unchanged.
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    // The tab is removed only once closing is certain.
    Unload();
    event->accept();
}

bool frmDoc::QueryUnload()
{
    // An unmodified document closes without asking.
    if (!sciMain->Modified())
        return true;
    const auto answer = UserPrompt::current().message(
        QStringLiteral("文件 ") + FileNameForDisplay(Caption()) + QStringLiteral("\r\n已经发生修改.  请问是否保存?"),
        QStringLiteral("已修改"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoIcon);
    if (answer == QMessageBox::Yes)
        return m_owner->SaveDoc(this); // a cancelled or failed save keeps the window and its text
    // No closes without saving; Cancel keeps the window open.
    return answer == QMessageBox::No;
}

void frmDoc::Unload()
{
    if (!Tag.isEmpty())
        m_owner->RemoveTab(Tag);
}
