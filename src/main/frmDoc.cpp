/** @file frmDoc.cpp
 *  The document window. */
#include "frmDoc.h"

#include "FileName.h"
#include "UserPrompt.h"
#include "clsScintilla.h"
#include "frmMain.h"
#include "modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QCloseEvent>
#include <QLabel>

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

    // The status bar speaks of the active document only: a document changed while another one is
    // active (a write-back from the preview, say) shows its state when it is activated.
    connect(sciMain, &clsScintilla::SavePointLeft, this, [this] { showModifiedMark(); });
    connect(sciMain, &clsScintilla::SavePointReached, this, [this] { showModifiedMark(); });
    connect(sciMain, &clsScintilla::UpdateUI, this, [this] { showCaretPosition(); });
}

frmDoc::~frmDoc() = default;

bool frmDoc::isActiveDocument() const { return m_owner->ActiveForm() == this; }

void frmDoc::showModifiedMark()
{
    if (!isActiveDocument())
        return;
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
    sciMain->SizeScintilla(0, 0, width(), height());
}

void frmDoc::Caption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(FileNameForDisplay(caption));
}

void frmDoc::closeEvent(QCloseEvent *event)
{
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

bool frmDoc::QueryUnload()
{
    if (!sciMain->Modified())
        return true;
    const auto answer = UserPrompt::current().message(
        QStringLiteral("文件 ") + FileNameForDisplay(Caption()) + QStringLiteral("\r\n已经发生修改.  请问是否保存?"),
        QStringLiteral("已修改"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoIcon);
    if (answer == QMessageBox::Yes)
        return m_owner->SaveDoc(this); // a cancelled or failed save keeps the window and its text
    return answer == QMessageBox::No;
}

void frmDoc::Unload()
{
    if (!Tag.isEmpty())
        m_owner->RemoveTab(Tag);
}
