/** @file FindInFilesDialog.cpp
 *  The find-in-files dialog: boxes in reading order, Enter finds, Esc cancels. */
#include "FindInFilesDialog.h"

#include "prompt/UserPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindInFilesDialog::FindInFilesDialog(QWidget *parent)
    : QDialog(parent),
      m_text(new QComboBox),
      m_folder(new QLineEdit),
      m_browse(new QPushButton(QStringLiteral("浏览(&B)..."))),
      m_patterns(new QLineEdit(QStringLiteral("*.txt"))),
      m_subfolders(new QCheckBox(QStringLiteral("包含子文件夹(&S)"))),
      m_matchCase(new QCheckBox(QStringLiteral("区分大小写(&C)"))),
      m_wholeWord(new QCheckBox(QStringLiteral("全字匹配(&W)"))),
      m_regex(new QCheckBox(QStringLiteral("正则表达式(&E)"))),
      m_find(new QPushButton(QStringLiteral("查找(&F)"))),
      m_cancel(new QPushButton(QStringLiteral("取消")))
{
    setWindowTitle(QStringLiteral("在文件中查找"));
    // The text box is editable so any text can be typed. NoInsert keeps Enter from adding the
    // typed text to the list.
    m_text->setEditable(true);
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setMinimumWidth(320);
    // Searching subfolders is on unless a query set by setQuery turns it off.
    m_subfolders->setChecked(true);

    auto *grid = new QGridLayout;
    // Each label is the buddy of its box, so the label's "&" letter moves the focus to that box.
    const auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("查找内容(&N):"), m_text), 0, 0);
    // The text and patterns boxes span both right-hand columns; the folder row shares its columns
    // with the browse button.
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("文件夹(&D):"), m_folder), 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(label(QStringLiteral("文件类型(&T):"), m_patterns), 2, 0);
    grid->addWidget(m_patterns, 2, 1, 1, 2);
    auto *options = new QGridLayout;
    options->addWidget(m_subfolders, 0, 0);
    options->addWidget(m_matchCase, 0, 1);
    options->addWidget(m_wholeWord, 1, 0);
    options->addWidget(m_regex, 1, 1);
    grid->addLayout(options, 3, 1, 1, 2);

    // Plain buttons: a button box would choose the default button itself.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    buttons->addWidget(m_cancel);
    // As the default button, Find takes Enter from any box. Browse has auto-default off, so Enter
    // still finds while Browse has the focus.
    m_find->setDefault(true);
    m_browse->setAutoDefault(false);
    // Find goes through the overridden accept, which checks the query before the dialog closes.
    connect(m_find, &QPushButton::clicked, this, &FindInFilesDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &FindInFilesDialog::browse);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The tab order is set explicitly, top to bottom and left to right, the order the boxes are
    // read in.
    setTabOrder(m_text, m_folder);
    setTabOrder(m_folder, m_browse);
    setTabOrder(m_browse, m_patterns);
    setTabOrder(m_patterns, m_subfolders);
    setTabOrder(m_subfolders, m_matchCase);
    setTabOrder(m_matchCase, m_wholeWord);
    setTabOrder(m_wholeWord, m_regex);
    setTabOrder(m_regex, m_find);
    setTabOrder(m_find, m_cancel);
    m_text->setFocus();
}

void FindInFilesDialog::setQuery(const FindInFilesQuery &query)
{
    m_text->setCurrentText(query.text);
    // Selecting the whole text lets the first key typed replace a text that was filled in.
    m_text->lineEdit()->selectAll();
    // The box shows native separators; query converts them back to "/".
    m_folder->setText(QDir::toNativeSeparators(query.folder));
    // Several patterns are shown joined by ";" in one box.
    m_patterns->setText(query.patterns.join(QLatin1Char(';')));
    m_subfolders->setChecked(query.subfolders);
    m_matchCase->setChecked(query.options.matchCase);
    m_wholeWord->setChecked(query.options.wholeWord);
    m_regex->setChecked(query.options.regularExpression);
}

FindInFilesQuery FindInFilesDialog::query() const
{
    FindInFilesQuery q;
    q.text = m_text->currentText();
    q.folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    // The box is kept as one string. filesOf splits it on ";", "," or whitespace, so "*.txt;
    // *.ini" gives two patterns.
    q.patterns = QStringList{m_patterns->text().trimmed()};
    q.subfolders = m_subfolders->isChecked();
    q.options.matchCase = m_matchCase->isChecked();
    q.options.wholeWord = m_wholeWord->isChecked();
    q.options.regularExpression = m_regex->isChecked();
    return q;
}

void FindInFilesDialog::accept()
{
    const FindInFilesQuery q = query();
    QString problem;
    // The checks run in order and only the first problem is reported: an empty text, then a folder
    // that is not a directory, then a search that is not valid, such as a bad regular expression.
    if (q.text.isEmpty())
        problem = QStringLiteral("请输入要查找的内容。");
    else if (!QFileInfo(q.folder).isDir())
        problem = QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(q.folder));
    else if (const TextSearch search(q.text, q.options); !search.isValid())
        problem = QStringLiteral("正则表达式有误：%1").arg(search.errorString());
    if (!problem.isEmpty()) {
        // Returning without QDialog::accept keeps the dialog open with the user's entries, so they
        // can be corrected.
        UserPrompt::current().message(problem, QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    QDialog::accept();
}

namespace {

// Each call opens the same settings store, so Remembered and Remember read and write the same
// "FindInFiles" group.
QSettings store() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }

} // namespace

FindInFilesQuery FindInFilesDialog::Remembered()
{
    QSettings settings = store();
    settings.beginGroup(QStringLiteral("FindInFiles"));
    FindInFilesQuery q;
    q.text = settings.value(QStringLiteral("Text")).toString();
    q.folder = settings.value(QStringLiteral("Folder")).toString();
    const QString patterns = settings.value(QStringLiteral("Patterns")).toString();
    // An empty stored value keeps the query's own default patterns, so the box is never cleared by
    // the settings.
    if (!patterns.isEmpty())
        q.patterns = QStringList{patterns};
    // When no value is stored, the struct's own subfolders default is used.
    q.subfolders = settings.value(QStringLiteral("Subfolders"), q.subfolders).toBool();
    q.options.matchCase = settings.value(QStringLiteral("MatchCase"), false).toBool();
    q.options.wholeWord = settings.value(QStringLiteral("WholeWord"), false).toBool();
    q.options.regularExpression = settings.value(QStringLiteral("RegularExpression"), false).toBool();
    return q;
}

void FindInFilesDialog::Remember(const FindInFilesQuery &query)
{
    QSettings settings = store();
    settings.beginGroup(QStringLiteral("FindInFiles"));
    settings.setValue(QStringLiteral("Text"), query.text);
    settings.setValue(QStringLiteral("Folder"), query.folder);
    // The patterns are stored as one ";" joined string; Remembered reads them back as a single
    // entry.
    settings.setValue(QStringLiteral("Patterns"), query.patterns.join(QLatin1Char(';')));
    settings.setValue(QStringLiteral("Subfolders"), query.subfolders);
    settings.setValue(QStringLiteral("MatchCase"), query.options.matchCase);
    settings.setValue(QStringLiteral("WholeWord"), query.options.wholeWord);
    settings.setValue(QStringLiteral("RegularExpression"), query.options.regularExpression);
}

void FindInFilesDialog::browse()
{
    // The folder dialog starts at the box's current text. A cancel gives an empty name, and the
    // box then stays as it was.
    const QString folder = UserPrompt::current().folderName(QStringLiteral("选择文件夹"), m_folder->text());
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}
