/** @file SidePanel.cpp
 *  Setting up the side panel's two panes, their layout, and the file browser's double click. */
#include "SidePanel.h"

#include "SnippetPane.h"
#include "prompt/UserPrompt.h"
#include "controls/ucFolderView.h"

#include <QEvent>
#include <QIcon>
#include <QToolBox>

namespace {

// Measured in twips at 15 twips to the pixel: 3285 wide, the selector inset by 15 on every side.
constexpr int PanelWidth = 219;
// 3285 / 15 gives PanelWidth its 219 pixels, and the 15-twip inset gives this 1; arrangeSidePanel
// takes it off both sides of each extent.
constexpr int SelectorInset = 1;
// The folder tree reaches this far past ePic's top and left edges, hiding its own border there.
constexpr int FolderViewOverhang = 2;

// One row of the table that setUpPanes lays out; selected marks the page that is current once
// setup ends.
struct Pane {
    const char *caption;
    const char *toolTip;
    const char *icon;
    QWidget *embedded;
    bool selected;
};

// The palette colour is painted only with autoFillBackground on, so both steps are needed for a
// plain child widget to show its ground.
void setWindowColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// Picture4 and ePic start without a parent; QToolBox::addItem in setUpPanes reparents them into
// the selector, while ucFolderView1 lives inside ePic from the start.
SidePanel::SidePanel(QWidget *parent)
    : QWidget(parent),
      PanelControl1(new QToolBox(this)),
      Picture4(new SnippetPane),
      ePic(new QWidget),
      ucFolderView1(new ucFolderView(ePic))
{
    setObjectName(QStringLiteral("Picture1"));
    // The panel starts at its first width; the splitter beside it may widen it for long names.
    setMinimumWidth(PanelWidth);
    resize(PanelWidth, height());

    PanelControl1->setObjectName(QStringLiteral("PanelControl1"));
    PanelControl1->setFont(QFont(QStringLiteral("宋体"), 9));
    setWindowColour(PanelControl1, PanelControl1->palette().color(QPalette::Button));

    ePic->setObjectName(QStringLiteral("ePic"));
    setWindowColour(ePic, Qt::white);
    // The selector sizes ePic as one of its pages, so ePic's own resize events, caught in
    // eventFilter, are what keep the folder view fitted.
    ePic->installEventFilter(this);
    ucFolderView1->setObjectName(QStringLiteral("ucFolderView1"));

    setUpPanes();

    // Switching pages gives the newly shown page its size, so both the selector's contents and the
    // file pane are placed again.
    connect(PanelControl1, &QToolBox::currentChanged, this, [this] {
        arrangeSidePanel();
        arrangeFilePane();
    });
    connect(ucFolderView1, &ucFolderView::DblClick, this, [this] { folderViewDblClick(); });

    // Places everything once at the start, before any resize event has come.
    arrangeSidePanel();
    arrangeFilePane();
}

void SidePanel::setUpPanes()
{
    const Pane panes[] = {
        {"脚本命令快捷输入", "脚本自动输入", ":/icons/snippets.png", Picture4, true},
        {"资源管理器", "文件浏览", ":/icons/browser.png", ePic, false},
    };

    // Removes any earlier pages so that a second call does not add the panes twice;
    // QToolBox::removeItem does not delete the page widgets.
    while (PanelControl1->count() > 0)
        PanelControl1->removeItem(0);
    // Painting is held off while the pages go in, then turned back on once they are all in place.
    PanelControl1->setUpdatesEnabled(false);
    for (const Pane &pane : panes) {
        const int index = PanelControl1->addItem(pane.embedded, QIcon(QString::fromLatin1(pane.icon)),
                                                 QString::fromUtf8(pane.caption));
        PanelControl1->setItemToolTip(index, QString::fromUtf8(pane.toolTip));
        // The selector gives its pages the button colour; these panes have their own white ground.
        pane.embedded->setBackgroundRole(QPalette::Window);
        if (pane.selected)
            PanelControl1->setCurrentIndex(index);
    }
    PanelControl1->setUpdatesEnabled(true);
}

// The new page is appended after the existing ones; the index addItem returns is what the tooltip
// is set on.
void SidePanel::addPane(QWidget *pane, const QString &caption, const QString &toolTip, const QString &icon)
{
    const int index = PanelControl1->addItem(pane, QIcon(icon), caption);
    PanelControl1->setItemToolTip(index, toolTip);
}

void SidePanel::arrangeSidePanel()
{
    // For a panel of 219 x 600, the selector sits at (1, 1) and measures 217 x 598.
    PanelControl1->setGeometry(SelectorInset, SelectorInset, width() - 2 * SelectorInset, height() - 2 * SelectorInset);
    Picture4->arrange();
}

void SidePanel::arrangeFilePane()
{
    // For ePic at 217 x 500, the view sits at (-2, -2) and measures 219 x 502: its left and top
    // borders fall outside ePic, while its right and bottom edges meet ePic's.
    ucFolderView1->setGeometry(-FolderViewOverhang, -FolderViewOverhang, ePic->width() + FolderViewOverhang,
                               ePic->height() + FolderViewOverhang);
}

SidePanel::BrowserAction SidePanel::actionForPath(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return BrowserAction::Nothing;
    static const QStringList scriptEndings = {QStringLiteral("ini"), QStringLiteral("txt"), QStringLiteral("log"),
                                              QStringLiteral("inf"), QStringLiteral("zor")};
    // Only the last three characters count, compared in lower case: "a.INI" opens, "b.exe" is
    // refused, and any name ending in those letters, even without a dot, opens.
    return scriptEndings.contains(path.right(3).toLower()) ? BrowserAction::Open : BrowserAction::Refuse;
}

void SidePanel::folderViewDblClick()
{
    switch (actionForPath(ucFolderView1->path())) {
    case BrowserAction::Nothing: break;
    case BrowserAction::Open: emit OpenRequested(ucFolderView1->path()); break;
    case BrowserAction::Refuse:
        // The message is a warning with only an OK button; nothing is opened.
        UserPrompt::current().message(QStringLiteral("此种文档为二进制文件,不支持打开."), QStringLiteral("提示"),
                                      QMessageBox::Ok, QMessageBox::Warning);
        break;
    }
}

void SidePanel::resizeEvent(QResizeEvent *event)
{
    // Only the selector is placed here; the file pane follows through ePic's own resize, which
    // eventFilter catches.
    QWidget::resizeEvent(event);
    arrangeSidePanel();
}

bool SidePanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches ePic's resize and passes every event on, so ePic still gets it.
    if (watched == ePic && event->type() == QEvent::Resize)
        arrangeFilePane();
    return QWidget::eventFilter(watched, event);
}
