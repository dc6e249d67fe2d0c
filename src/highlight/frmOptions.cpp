/** @file frmOptions.cpp
 *  The syntax options dialog. */
#include "frmOptions.h"

#include "prompt/ColourPrompt.h"
#include "DialogLayout.h"
#include "EnterConfirms.h"
#include "dialogs/FlattenControls.h"
#include "HighlighterWriter.h"
#include "platform/ProfileFile.h"
#include "prompt/UserPrompt.h"
#include "frmNewLang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSettings>
#include <QTabBar>

namespace {

// The highest style index, and the clamp for both the style box and the negated scroll bar.
constexpr int LastStyle = HighlighterStyleCount - 1;

// Unlike placed(), a label here is positioned from twips but sized to its own text.
QLabel *label(QWidget *parent, const char *text, int left, int top)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->move(left / TwipsPerPixel, top / TwipsPerPixel);
    l->adjustSize();
    return l;
}

template<typename W>
W *placed(W *w, const char *name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    QRect place = Twips(left, top, width, height);
    // A tick box lower than the style draws it is cut off at the bottom: grow it, centred on its line.
    if constexpr (std::is_base_of_v<QCheckBox, W>) {
        const int missing = w->sizeHint().height() - place.height();
        if (missing > 0)
            place.adjust(0, -missing / 2, 0, missing - missing / 2);
    }
    w->setGeometry(place);
    return w;
}

} // namespace

frmOptions::frmOptions(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("语法选项"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // 6315 by 5850 twips gives a fixed size of 421 by 390 pixels.
    setFixedSize(Twips(0, 0, 6315, 5850).size());
    buildControls();
    // Edits are connected before the font list is filled. addItems may change the font box's edit
    // text, but with no slots yet shown() is null and nothing is edited.
    connectEdits();

    FlattenControls(this);
    // The colour buttons grow to fit their captions, and each pushes its swatch right by the same
    // amount.
    FitButton(m_cmdFore, m_picFore);
    FitButton(m_cmdBack, m_picBack);
    m_cmbFont->addItems(QFontDatabase::families());
    // restorePosition needs the fixed size set above to centre and clamp the dialog.
    restorePosition();
    m_lstLang->setFocus();
}

frmOptions::~frmOptions() = default;

// The position is read and written under this one settings name.
QString frmOptions::SettingsName() { return QStringLiteral("ScintillaClass"); }

void frmOptions::buildControls()
{
    m_lblLang = label(this, "语言:", 120, 120);
    m_lstLang = placed(new QListWidget(this), "lstLang", 120, 375, 2055, 3810);
    m_cmdAdd = placed(new QPushButton(QStringLiteral("添加语言(&A)"), this), "cmdAdd", 120, 4515, 2055, 375);

    m_tbsOptions = new QTabBar(this);
    m_tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    m_tbsOptions->addTab(QStringLiteral("语法"));
    m_tbsOptions->addTab(QStringLiteral("关键字"));
    m_tbsOptions->setDrawBase(false);
    // The tab strip sits at 2280,195 twips and takes the size of its two tabs.
    m_tbsOptions->move(Twips(2280, 195, 0, 0).topLeft());
    m_tbsOptions->adjustSize();
    // The strip's client area: a framed pane under the tabs, down to the strip's bottom edge.
    const QRect strip = Twips(2280, 195, 3855, 4695);
    m_tabPane = new QFrame(this);
    m_tabPane->setFrameShape(QFrame::StyledPanel);
    // The pane starts one pixel above the tabs' lower edge, so the tabs overlap its frame line.
    // Lowering it keeps it behind both pages.
    m_tabPane->setGeometry(strip.adjusted(0, m_tbsOptions->height() - 1, 0, 0));
    m_tabPane->lower();

    m_picStyles = placed(new QFrame(this), "picStyles", 2400, 600, 3615, 4185);
    // Both pages fill the same place. Only one is visible at a time, and TabClicked switches
    // between them.
    m_picKeywords = placed(new QFrame(this), "picKeywords", 2400, 600, 3615, 4185);
    m_picKeywords->hide();
    m_picSplit = placed(new QFrame(this), "picSplit", 120, 5040, 6015, 60);
    m_cmdOK = placed(new QPushButton(QStringLiteral("确认(&O)"), this), "cmdOK", 3720, 5280, 1095, 375);
    m_cmdOK->setDefault(true);
    m_cmdCancel = placed(new QPushButton(QStringLiteral("取消(&C)"), this), "cmdCancel", 5040, 5280, 1095, 375);

    QWidget *s = m_picStyles;
    // A filter ("Zor script|*.txt;*.ini|") is long and a comment marker short: the filter takes the
    // whole first line, the comment marker the free half of the second.
    label(s, "过滤:", 120, 120);
    m_txtFilter = placed(new QLineEdit(s), "txtFilter", 120, 360, 3255, 315);
    label(s, "单行注释:", 1800, 840);
    m_txtComment = placed(new QLineEdit(s), "txtComment", 1800, 1080, 1575, 315);
    label(s, "行样式:", 120, 840);
    m_txtStyle = placed(new QLineEdit(QStringLiteral("0"), s), "txtStyle", 120, 1080, 1575, 315);
    // Digits only, but of any length; StyleTextChanged clamps the number to LastStyle.
    m_txtStyle->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_txtStyle));
    m_styleScroll = placed(new QScrollBar(Qt::Vertical, s), "styleScroll", 1410, 1110, 255, 255);
    // The bar holds the style number negated, so 127 is at the top and its upper arrow and the Up
    // key raise the number.
    m_styleScroll->setRange(-LastStyle, 0);
    // StrongFocus lets the bar take focus by Tab, so the arrow keys can change the style.
    m_styleScroll->setFocusPolicy(Qt::StrongFocus);
    label(s, "字体:", 120, 1560);
    m_cmbFont = placed(new QComboBox(s), "cmbFont", 120, 1800, 1575, 315);
    m_cmbFont->setEditable(true);
    m_cmbFont->setInsertPolicy(QComboBox::NoInsert);
    EnterConfirms::install(m_cmbFont, m_cmdOK);
    label(s, "大小 (0=默认):", 1800, 1560);
    m_txtSize = placed(new QLineEdit(s), "txtSize", 1800, 1800, 1575, 315);
    m_txtSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_txtSize));
    label(s, "描述样式:", 120, 2280);
    m_txtStyleDesc = placed(new QLineEdit(s), "txtStyleDesc", 120, 2520, 3255, 315);
    // A colon separates the fields of a style line: one inside a font name or description would
    // shift the fields after it, and the definition would no longer load.
    const QRegularExpression noColon(QStringLiteral("[^:]*"));
    m_cmbFont->setValidator(new QRegularExpressionValidator(noColon, m_cmbFont));
    m_txtStyleDesc->setValidator(new QRegularExpressionValidator(noColon, m_txtStyleDesc));
    m_cmdFore = placed(new QPushButton(QStringLiteral("前景色(&F)"), s), "cmdFore", 120, 3000, 975, 375);
    m_picFore = placed(new QFrame(s), "picFore", 1200, 3000, 375, 375);
    m_cmdBack = placed(new QPushButton(QStringLiteral("背景色(&B)"), s), "cmdBack", 1920, 3000, 975, 375);
    m_picBack = placed(new QFrame(s), "picBack", 3000, 3000, 375, 375);
    m_chkBold = placed(new QCheckBox(QStringLiteral("粗体(&B)"), s), "chkBold", 120, 3480, 1455, 255);
    m_chkItalic = placed(new QCheckBox(QStringLiteral("斜体(&I)"), s), "chkItalic", 1440, 3480, 975, 255);
    m_chkEOL = placed(new QCheckBox(QStringLiteral("&EOL"), s), "chkEOL", 2640, 3480, 735, 255);
    m_chkUnderline = placed(new QCheckBox(QStringLiteral("下划线(&U)"), s), "chkUnderline", 120, 3840, 1215, 195);
    m_chkVisible = placed(new QCheckBox(QStringLiteral("可见(&V)"), s), "chkVisible", 1440, 3840, 1095, 195);
    // The bar overlaps the right end of the style box, so it is raised above it.
    m_styleScroll->raise();

    QWidget *k = m_picKeywords;
    label(k, "关键字:", 120, 120);
    m_cmbKeyword = placed(new QComboBox(k), "cmbKeyword", 120, 360, 3255, 315);
    // One entry per keyword set, so an entry's index is the set number it edits.
    for (int i = 0; i < HighlighterKeywordSets; ++i)
        m_cmbKeyword->addItem(QString::number(i));
    label(k, "关键字:", 120, 840);
    m_txtKeyword = placed(new QPlainTextEdit(k), "txtKeyword", 120, 1080, 3255, 2895);
    m_txtKeyword->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With this set, Tab moves on to the next control instead of typing a tab into the keyword
    // list.
    m_txtKeyword->setTabChangesFocus(true);

    for (QFrame *box : {m_picFore, m_picBack})
        box->setAutoFillBackground(true);

    // Tab follows the order of the controls in the window's tables.
    const QList<QWidget *> order = {
        m_lstLang, m_cmdAdd,       m_tbsOptions,   m_txtFilter,  m_txtComment, m_txtStyle, m_styleScroll,
        m_cmbFont, m_txtSize,      m_txtStyleDesc, m_cmdFore,    m_cmdBack,    m_chkBold,  m_chkItalic,
        m_chkEOL,  m_chkUnderline, m_chkVisible,   m_cmbKeyword, m_txtKeyword, m_cmdOK,    m_cmdCancel};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void frmOptions::restorePosition()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, a 1024 by 768 area is used for centring and clamping.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    QSettings settings(SettingsName());
    settings.beginGroup(QStringLiteral("Settings"));
    bool leftOk = false;
    bool topOk = false;
    const int left = settings.value(QStringLiteral("OptLeft")).toInt(&leftOk);
    const int top = settings.value(QStringLiteral("OptTop")).toInt(&topOk);
    QPoint at;
    // Both values must read as numbers, or the dialog is centred. For example, saved values 1500
    // and 750 twips give 100,50 pixels.
    if (leftOk && topOk)
        at = QPoint(left / TwipsPerPixel, top / TwipsPerPixel);
    else
        at = QPoint((area.width() - width()) / 2, (area.height() - height()) / 2) + area.topLeft();
    // A position saved on a larger or another screen must not leave the dialog out of reach.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - height())));
    move(at);
}

void frmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window frame is known only now; it must fit on the screen as well.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    // The frame is moved only when clamping changed its corner, so a dialog already on screen
    // stays where it is.
    if (at != frame.topLeft())
        move(at);
}

void frmOptions::done(int result)
{
    QSettings settings(SettingsName());
    settings.beginGroup(QStringLiteral("Settings"));
    // The position is stored in twips as text whether the dialog was confirmed or cancelled.
    settings.setValue(QStringLiteral("OptLeft"), QString::number(x() * TwipsPerPixel));
    settings.setValue(QStringLiteral("OptTop"), QString::number(y() * TwipsPerPixel));
    // The edited copies are dropped here. Confirm has already copied them into the table, so a
    // cancel leaves the table untouched.
    m_slots.clear();
    QDialog::done(result);
}

template<typename Edit>
void frmOptions::editShown(Edit edit)
{
    // Edits are ignored while controls are being filled, so showing a style never writes back into
    // a slot. Without a definition there is nothing to edit, and m_style picks the style being
    // changed.
    if (m_filling)
        return;
    if (Highlighter *h = shown())
        edit(*h, m_style);
}

void frmOptions::connectEdits()
{
    connect(m_lstLang, &QListWidget::currentRowChanged, this, &frmOptions::ShowLanguage);
    connect(m_txtStyle, &QLineEdit::textChanged, this, &frmOptions::StyleTextChanged);
    connect(m_styleScroll, &QScrollBar::valueChanged, this, &frmOptions::ScrollChanged);
    connect(m_tbsOptions, &QTabBar::currentChanged, this, &frmOptions::TabClicked);

    // Each check box is paired with its field, so one lambda serves all five. The field is copied
    // into the capture, because a structured binding cannot be captured directly before C++20.
    const std::pair<QCheckBox *, Highlighter::Styles Highlighter::*> flags[] = {
        {m_chkBold, &Highlighter::Bold},           {m_chkItalic, &Highlighter::Italic},
        {m_chkUnderline, &Highlighter::Underline}, {m_chkVisible, &Highlighter::Visible},
        {m_chkEOL, &Highlighter::EOLFilled},
    };
    for (const auto &[box, field] : flags) {
        connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) {
            // Checked stores 1 and unchecked 0, the only value StyleString prints a letter for.
            editShown([field, on](Highlighter &h, int s) { (h.*field)[s] = on ? 1 : 0; });
        });
    }
    connect(m_cmbFont, &QComboBox::editTextChanged, this,
            [this](const QString &text) { editShown([&text](Highlighter &h, int s) { h.Font[s] = text; }); });
    connect(m_txtSize, &QLineEdit::textChanged, this, [this](const QString &text) {
        editShown([&text](Highlighter &h, int s) {
            bool ok = false;
            // Text that does not parse, such as an empty box or too many digits for an int, leaves
            // the size as it was.
            const int size = text.toInt(&ok);
            if (ok)
                h.Size[s] = size;
        });
    });
    connect(m_txtStyleDesc, &QLineEdit::textChanged, this,
            [this](const QString &text) { editShown([&text](Highlighter &h, int s) { h.StyleDesc[s] = text; }); });
    connect(m_txtComment, &QLineEdit::textChanged, this,
            [this](const QString &text) { editShown([&text](Highlighter &h, int) { h.SingleComment = text; }); });
    connect(m_txtFilter, &QLineEdit::textChanged, this,
            [this](const QString &text) { editShown([&text](Highlighter &h, int) { h.Filter = text; }); });
    connect(m_cmbKeyword, &QComboBox::currentIndexChanged, this, [this](int k) {
        const Highlighter *h = shown();
        if (!h || k < 0)
            return;
        // Loading another set's text with m_filling set keeps textChanged from copying it back.
        m_filling = true;
        m_txtKeyword->setPlainText(h->Keywords[k]);
        m_filling = false;
    });
    connect(m_txtKeyword, &QPlainTextEdit::textChanged, this, [this] {
        // The set is read at each edit, so the text always goes into the set currently picked.
        const int k = m_cmbKeyword->currentIndex();
        const QString text = m_txtKeyword->toPlainText();
        editShown([k, &text](Highlighter &h, int) {
            if (k >= 0)
                h.Keywords[k] = text;
        });
    });
    connect(m_cmdFore, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { ChooseColour(false); });
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmOptions::AddLanguage);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmOptions::Confirm);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Also connected to LanguageCreated. Relisting rebuilds every slot from the table, so edits not
// yet confirmed are replaced.
void frmOptions::ListLangs(const QString &strDir)
{
    // The list is filled quietly; the first line is shown once every slot is ready.
    const QSignalBlocker quiet(m_lstLang);
    m_lstLang->clear();
    m_dir = strDir;
    const QDir dir(strDir);
    const QStringList files = ListHighlighterFiles(strDir);
    // A slot for every file: a file that could not be loaded has no entry, so there can be more
    // files than entries, and the files after it are still to be edited.
    m_slots = QVector<Slot>(std::max<int>(HighlighterCount() + 1, files.size()));
    m_lang = -1;

    const QVector<Highlighter> &table = Highlighters();
    for (int k = 0; k < files.size(); ++k) {
        const QString path = dir.filePath(files.at(k));
        const QString name = ReadProfileString(QStringLiteral("data"), QStringLiteral("LangName"), 1024, path);
        // Each file gets a line showing the name read from it, even when it has no table entry.
        m_lstLang->addItem(name);
        if (k >= m_slots.size())
            continue;
        Slot &slot = m_slots[k];
        // The entry read from this very file: a file that failed to load, or came after the
        // table was loaded, has none and is never written, whatever name it carries.
        const QString key = HighlighterFileKey(path);
        // This is a linear search of the table; the first entry loaded from this path wins.
        for (int i = 0; i < HighlighterCount(); ++i) {
            if (table.at(i).LoadedFrom == key) {
                slot.h = table.at(i);
                slot.defined = true;
                slot.source = i;
                break;
            }
        }
        // The path is set after copying the entry and before taking the original, so FilePath
        // never counts as a change.
        slot.h.FilePath = path;
        slot.original = slot.h;
    }
    // The blocker is still active here, so the row change emits nothing and ShowLanguage is called
    // directly.
    m_lstLang->setCurrentRow(m_lstLang->count() > 0 ? 0 : -1);
    ShowLanguage(m_lstLang->currentRow());
}

Highlighter *frmOptions::shown()
{
    // Null for no row, for a row past the slots, or for a file without a definition.
    if (m_lang < 0 || m_lang >= m_slots.size() || !m_slots.at(m_lang).defined)
        return nullptr;
    return &m_slots[m_lang].h;
}

void frmOptions::ShowLanguage(int row)
{
    if (m_filling)
        return;
    // The row is stored before shown() reads it.
    m_lang = row;
    // A line without a definition has nothing to edit: its pages show empty values and are off.
    const bool editable = shown() != nullptr;
    m_picStyles->setEnabled(editable);
    m_picKeywords->setEnabled(editable);
    m_filling = true;
    // The style and keyword set go back to 0 quietly. ShowStyle then reads the style from the bar.
    m_txtStyle->setText(QStringLiteral("0"));
    m_styleScroll->setValue(0);
    m_cmbKeyword->setCurrentIndex(0);
    m_filling = false;
    ShowStyle();
}

void frmOptions::ShowStyle()
{
    // A default-constructed Highlighter fills the controls when no definition is shown.
    static const Highlighter none;
    const Highlighter *slot = shown();
    const Highlighter &h = slot ? *slot : none;
    // The style is the negated bar value, and it is also kept in m_style for editShown and
    // ChooseColour.
    const int s = m_style = -m_styleScroll->value();

    m_filling = true;
    m_cmbFont->setEditText(h.Font[s]);
    showColour(m_picBack, h.Back[s]);
    showColour(m_picFore, h.Fore[s]);
    m_txtStyleDesc->setText(h.StyleDesc[s]);
    m_txtComment->setText(h.SingleComment);
    m_txtFilter->setText(h.Filter);
    m_txtFilter->home(false); // a long filter shows its description first
    m_txtSize->setText(QString::number(h.Size[s]));
    m_chkBold->setChecked(h.Bold[s] == 1);
    m_chkEOL->setChecked(h.EOLFilled[s] == 1);
    m_chkItalic->setChecked(h.Italic[s] == 1);
    m_chkUnderline->setChecked(h.Underline[s] == 1);
    m_chkVisible->setChecked(h.Visible[s] == 1);
    // Every change of style also returns the keyword page to set 0.
    m_cmbKeyword->setCurrentIndex(0);
    m_txtKeyword->setPlainText(h.Keywords[0]);
    m_filling = false;
}

void frmOptions::StyleTextChanged(const QString &text)
{
    if (m_filling)
        return;
    int number = 0;
    if (text.isEmpty()) {
        // An empty box shows "0" again without reporting that as a change.
        m_filling = true;
        m_txtStyle->setText(QStringLiteral("0"));
        // Selected, so the next digit typed replaces it.
        m_txtStyle->selectAll();
        m_filling = false;
    } else {
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok);
        // Any value above LastStyle, or one that overflows, becomes LastStyle. "500" is rewritten
        // as LastStyle, while "007" becomes 7 and keeps its text.
        number = ok && value <= LastStyle ? int(value) : LastStyle;
        if (number == LastStyle && text != QString::number(LastStyle)) {
            m_filling = true;
            m_txtStyle->setText(QString::number(LastStyle));
            m_filling = false;
        }
    }
    // If the value actually changes, the bar's valueChanged runs ScrollChanged, which then shows
    // the style.
    m_styleScroll->setValue(-number);
}

void frmOptions::ScrollChanged(int value)
{
    if (m_filling)
        return;
    const int number = -value;
    m_filling = true;
    // The text is rewritten only when it does not already give the number, so "007" stays. An
    // empty box is always rewritten.
    if (m_txtStyle->text().toInt() != number || m_txtStyle->text().isEmpty())
        m_txtStyle->setText(QString::number(number));
    m_filling = false;
    ShowStyle();
}

void frmOptions::TabClicked(int index)
{
    m_picStyles->hide();
    m_picKeywords->hide();
    (index == 0 ? m_picStyles : m_picKeywords)->show();
}

void frmOptions::showColour(QFrame *box, qint32 value)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, ColourFromValue(value));
    box->setPalette(palette);
}

void frmOptions::ChooseColour(bool fore)
{
    Highlighter *h = shown();
    // Without a definition, the colour buttons do nothing.
    if (!h)
        return;
    const int s = m_style;
    // The reference points into the slot's copy, so a chosen colour goes straight into the style
    // being edited.
    qint32 &field = fore ? h->Fore[s] : h->Back[s];
    const auto chosen =
        ColourPrompt::current().chooseColour(field, fore ? QStringLiteral("前景色") : QStringLiteral("背景色"));
    if (!chosen)
        return;
    field = *chosen;
    showColour(fore ? m_picFore : m_picBack, field);
}

void frmOptions::AddLanguage()
{
    // The new-language dialog is modal and lives only for this call. Its signal rebuilds this
    // dialog's list while it is still open.
    frmNewLang dialog(this);
    dialog.strDir = m_dir;
    connect(&dialog, &frmNewLang::LanguageCreated, this, &frmOptions::ListLangs);
    dialog.exec();
}

void frmOptions::Confirm()
{
    QStringList unsaved;
    // Every defined slot is saved first, and failures are only collected. The table below is
    // updated whether or not the file was written.
    for (const Slot &slot : std::as_const(m_slots)) {
        if (slot.defined && !SaveHighlighterChanges(slot.original, slot.h))
            unsaved << QDir::toNativeSeparators(slot.h.FilePath);
    }
    // Each definition goes back into the entry it came from: with a file left out at loading, the
    // lines of the list and the entries of the table no longer pair up by position.
    QVector<Highlighter> &table = Highlighters();
    for (const Slot &slot : std::as_const(m_slots)) {
        // Each definition goes back to the entry recorded in source; a source past the table's end
        // is skipped.
        if (!slot.defined || slot.source >= table.size())
            continue;
        Highlighter &entry = table[slot.source];
        entry = slot.h;
        // The lexer compares the document's words lower-cased: a list typed with capitals would
        // colour nothing until the file is read again at the next start.
        for (QString &words : entry.Keywords)
            words = words.toLower();
    }
    if (!unsaved.isEmpty()) {
        UserPrompt::current().message(
            QStringLiteral("下列语法文件无法写入, 修改只在本次运行中有效:\r\n%1").arg(unsaved.join(QStringLiteral("\r\n"))),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
    }
    // accept() goes through done(), which stores the position and drops the slots.
    accept();
}
