/** @file frmNewLang.cpp
 *  The new-language dialog. */
#include "frmNewLang.h"

#include "prompt/ColourPrompt.h"
#include "platform/Cp936Codec.h"
#include "DialogLayout.h"
#include "EnterConfirms.h"
#include "dialogs/FlattenControls.h"
#include "HighlighterWriter.h"
#include "LexerList.h"
#include "prompt/UserPrompt.h"
#include "modHighlighter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Sets the object name and the twip geometry, and returns the same pointer, so a widget is created
// and placed in one expression.
template<typename W>
W *placed(W *w, const char *name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(Twips(left, top, width, height));
    return w;
}

// Labels get an empty object name and a fixed box; the text is taken as UTF-8.
QLabel *label(QWidget *parent, const char *text, int left, int top, int width, int height)
{
    auto *l = placed(new QLabel(QString::fromUtf8(text), parent), "", left, top, width, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Every refusal uses the same error title and the critical icon with a single OK button.
void refuse(const QString &text)
{
    UserPrompt::current().message(text, QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
}

} // namespace

frmNewLang::frmNewLang(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新建语言"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // 3150 by 4590 twips gives a fixed size of 210 by 306 pixels.
    setFixedSize(Twips(0, 0, 3150, 4590).size());

    label(this, "使用词法:", 120, 120, 2775, 375);
    m_cmbLexer = placed(new QComboBox(this), "cmbLexer", 120, 360, 2895, 315);
    // The box is editable so a lexer can be typed by name. NoInsert keeps typed text out of the
    // list, so list positions keep matching LexerNumber.
    m_cmbLexer->setEditable(true);
    m_cmbLexer->setInsertPolicy(QComboBox::NoInsert);
    m_cmbLexer->addItems(LexerNames());
    label(this, "默认字体:", 120, 840, 2535, 255);
    m_cmbFont = placed(new QComboBox(this), "cmbFont", 120, 1080, 2895, 315);
    m_cmbFont->setEditable(true);
    m_cmbFont->setInsertPolicy(QComboBox::NoInsert);
    // A colon would split the font name into two fields of the style line.
    m_cmbFont->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^:]*")), m_cmbFont));
    label(this, "默认字体大小:", 120, 1560, 2655, 255);
    // The size starts as "10". The validator below allows an empty box, so Create checks for that.
    m_txtSize = placed(new QLineEdit(QStringLiteral("10"), this), "txtSize", 120, 1800, 2895, 315);
    // Nine digits at most: a size the style line can hold as a number.
    m_txtSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_txtSize));
    label(this, "默认前景色:", 120, 2280, 1095, 375);
    m_cmdFore = placed(new QPushButton(QStringLiteral(".."), this), "cmdFore", 120, 2520, 375, 375);
    m_picFore = placed(new QFrame(this), "picFore", 600, 2520, 735, 375);
    label(this, "默认背景色:", 1800, 2280, 1335, 375);
    m_cmdBack = placed(new QPushButton(QStringLiteral(".."), this), "cmdBack", 1800, 2520, 375, 375);
    m_picBack = placed(new QFrame(this), "picBack", 2280, 2520, 735, 375);
    label(this, "语言名称:", 120, 3120, 2775, 255);
    m_txtName = placed(new QLineEdit(this), "txtName", 120, 3360, 2895, 315);
    m_picSplit = placed(new QFrame(this), "picSplit", 120, 3840, 2895, 60);
    m_cmdOK = placed(new QPushButton(QStringLiteral("确定(&O)"), this), "cmdOK", 960, 4080, 975, 375);
    // As the default button, OK takes Enter from the line edits. EnterConfirms gives it Enter from
    // the two combo boxes.
    m_cmdOK->setDefault(true);
    m_cmdCancel = placed(new QPushButton(QStringLiteral("取消(&C)"), this), "cmdCancel", 2040, 4080, 975, 375);

    // Autofill makes the palette's Window colour, set by showColour, actually paint the swatch.
    for (QFrame *box : {m_picFore, m_picBack})
        box->setAutoFillBackground(true);
    // The swatches start from the member defaults, fore 0 and back 16777215, which are also the
    // values written if no colour is chosen.
    showColour(m_picFore, m_fore);
    showColour(m_picBack, m_back);

    const QList<QWidget *> order = {m_cmbLexer, m_cmbFont, m_txtSize, m_cmdFore,
                                    m_cmdBack,  m_txtName, m_cmdOK,   m_cmdCancel};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    EnterConfirms::install(m_cmbLexer, m_cmdOK);
    EnterConfirms::install(m_cmbFont, m_cmdOK);
    // This is connected before the index is set at the end of the constructor, so that change
    // already fills the name box.
    connect(m_cmbLexer, &QComboBox::currentIndexChanged, this, &frmNewLang::LexerClicked);
    connect(m_cmdFore, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { ChooseColour(false); });
    connect(m_cmdOK, &QPushButton::clicked, this, &frmNewLang::Create);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    FlattenControls(this);
    m_cmbFont->addItems(QFontDatabase::families());
    // Courier New is set as edit text whether or not it appears among the listed families.
    m_cmbFont->setEditText(QStringLiteral("Courier New"));
    // Passing through -1 makes the change to 3, CPP, always emit currentIndexChanged, even though
    // addItems had already made some item current.
    m_cmbLexer->setCurrentIndex(-1);
    m_cmbLexer->setCurrentIndex(3);
    m_cmbLexer->setFocus();
}

void frmNewLang::LexerClicked(int position)
{
    // Only an empty name box is filled, so a name the user typed is never replaced. Index -1,
    // nothing picked, is ignored.
    if (position >= 0 && m_txtName->text().isEmpty())
        m_txtName->setText(m_cmbLexer->itemText(position));
}

void frmNewLang::showColour(QFrame *box, qint32 value)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, ColourFromValue(value));
    box->setPalette(palette);
}

void frmNewLang::ChooseColour(bool fore)
{
    // A reference to the member chosen. It changes only when the prompt returns a colour; a
    // cancelled prompt leaves the value and the swatch as they were.
    qint32 &value = fore ? m_fore : m_back;
    const auto chosen =
        ColourPrompt::current().chooseColour(value, fore ? QStringLiteral("默认前景色") : QStringLiteral("默认背景色"));
    if (!chosen)
        return;
    value = *chosen;
    showColour(fore ? m_picFore : m_picBack, value);
}

int frmNewLang::lexerPosition() const
{
    const QString text = m_cmbLexer->currentText();
    const int index = m_cmbLexer->currentIndex();
    // The current index counts only while the box still shows that item's text. Typing "lua" after
    // picking CPP fails this test and falls to the search.
    if (index >= 0 && m_cmbLexer->itemText(index) == text)
        return index;
    // A name typed rather than picked counts when it names a lexer of the list.
    const QStringList &names = LexerNames();
    for (int i = 0; i < names.size(); ++i) {
        // The match ignores case and surrounding blanks: "lua" finds LUA at 15, and "ada" finds
        // "ADA " at 20.
        if (names.at(i).trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString frmNewLang::nameProblem(const QString &name) const
{
    // The name becomes a file name, so these characters are refused along with control characters.
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    if (name.trimmed().isEmpty())
        return QStringLiteral("语言名称不能只有空格.");
    for (const QChar c : name) {
        // Code points below 0x20 are the control characters.
        if (c.unicode() < 0x20 || reserved.contains(c))
            return QStringLiteral("语言名称不能含有控制字符或下列字符: \\ / : * ? \" < > |");
    }
    // The name must also pass Cp936::canEncode.
    if (!Cp936::canEncode(name))
        return QStringLiteral("语言名称中有无法保存的字符.");
    // The limit is in bytes as QFile::encodeName encodes the name with ".CHL" added, so a
    // multi-byte character uses more than one of the 255.
    if (QFile::encodeName(name + QStringLiteral(".CHL")).size() > 255)
        return QStringLiteral("语言名称太长.");
    return QString();
}

void frmNewLang::Create()
{
    const QString name = m_txtName->text();
    // Only a truly empty name gets this plain prompt. A name of blanks goes on to nameProblem,
    // which refuses it.
    if (name.isEmpty()) {
        UserPrompt::current().message(QStringLiteral("Please enter a valid name for this language"),
                                      QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        refuse(QStringLiteral("\"%1\" 不能用作语言名称和文件名.\r\n%2").arg(name, problem));
        m_txtName->setFocus();
        return;
    }
    // The size validator accepts an empty box, so an empty size is caught here.
    if (m_txtSize->text().isEmpty()) {
        refuse(QStringLiteral("请输入默认字体大小."));
        m_txtSize->setFocus();
        return;
    }
    const int position = lexerPosition();
    if (position < 0) {
        refuse(QStringLiteral("请从列表中选择一种词法."));
        m_cmbLexer->setFocus();
        return;
    }

    // The file is strDir joined with the name and ".CHL".
    const QString file = QDir(strDir).filePath(name + QStringLiteral(".CHL"));
    // Remembered so that a failed write removes the file only when this call created it.
    const bool existed = QFileInfo::exists(file);
    // When the file exists, any answer but Yes cancels without writing and leaves the dialog open.
    if (existed
        && UserPrompt::current().message(
               QStringLiteral("语言文件 %1 已经存在.\r\n是否用新的名称、词法和默认样式替换其中的设置?")
                   .arg(QDir::toNativeSeparators(file)),
               QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            != QMessageBox::Yes)
        return;

    // The font and size go in as typed. The validators have already kept colons out of the font
    // and non-digits out of the size.
    const QString style32 = NewLanguageStyle(m_cmbFont->currentText(), m_txtSize->text(), m_fore, m_back);
    // WriteNewLanguage stops at its first failed line. A new file is removed, while an existing
    // file keeps whatever lines were written.
    if (!WriteNewLanguage(file, name, LexerNumber(position), style32)) {
        if (!existed)
            QFile::remove(file);
        refuse(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // If loading fails, the written file stays and the dialog stays open.
    if (!LoadHighlighter(file)) {
        refuse(QStringLiteral("文件 %1 中的语法定义无法读取.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Emitted before accept(). frmOptions connects this signal to ListLangs, so its list is
    // rebuilt while this dialog is still running.
    emit LanguageCreated(strDir);
    accept();
}
