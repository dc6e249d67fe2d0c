/** @file SnippetPane.cpp
 *  Filling the snippet tree from the snippet file, the click on a node, and the pane's layout. */
#include "SnippetPane.h"

#include "platform/ProfileFile.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

// The pane's layout was measured in twips, at 15 twips to the pixel.
constexpr int TreeBottomSpace = 89; // room under the tree for the label and the box
constexpr int Margin = 6;
constexpr int RuleBelowLabelTop = 4;
constexpr int LabelGap = 3;
constexpr int BoxRightSpace = 9;
constexpr int BoxHeight = 69;

QString withLineBreaks(QString field) { return field.replace(QLatin1String("/n"), QLatin1String("\r\n")); }

QColor rgb(int value) { return QColor::fromRgb(static_cast<QRgb>(value)); }

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

SnippetPane::SnippetPane(QWidget *parent)
    : QWidget(parent),
      TreeView1(new QTreeWidget(this)),
      Label1(new QLabel(QStringLiteral("脚本解释"), this)),
      Line1(new QFrame(this)),
      Text1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("Picture4"));
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, Qt::white);

    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    setColour(Label1, QPalette::Window, Qt::white);
    setColour(Label1, QPalette::WindowText, rgb(0x808080));
    Label1->adjustSize();

    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    setColour(Line1, QPalette::Window, rgb(0xC0C0C0));
    Line1->setFixedHeight(1);
    // The label's white ground interrupts the rule, which runs behind it.
    Line1->stackUnder(Label1);

    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    setColour(Text1, QPalette::Text, rgb(0x404040));

    // Only a click that lands on a node counts: a click on empty space or on an expand arrow
    // must not insert the snippet that happens to be selected once more.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });

    arrange();
}

void SnippetPane::FillTree(const QString &strFile)
{
    const ProfileView file(strFile); // read once for all of its rows
    for (int n = 0;; ++n) {
        const QString number = QString::number(n);
        const QString category =
            ReadProfileString(QStringLiteral("SCRIPTS"), QStringLiteral("SCRIPT") + number, 100, file);
        if (category.isEmpty())
            break;
        auto *categoryNode = new QTreeWidgetItem(TreeView1, {category});
        categoryNode->setData(0, KeyRole, QStringLiteral("A|") + number);
        QFont bold = categoryNode->font(0);
        bold.setBold(true);
        categoryNode->setFont(0, bold);

        const QString section = QStringLiteral("SCRIPT") + number;
        for (int m = 0;; ++m) {
            const QString row = ReadProfileString(section, QStringLiteral("Var") + QString::number(m), 1000, file);
            if (row.isEmpty())
                break;
            // Missing fields read as empty; fields after the third are not used.
            const QStringList fields = row.split(QLatin1Char('|'));
            const QString insertText = withLineBreaks(fields.value(1));
            const QString description = withLineBreaks(fields.value(2));
            // Two rows with equal text and description get equal keys; both are shown, since a
            // node's key is only ever read from the node itself.
            auto *snippetNode = new QTreeWidgetItem(categoryNode, {fields.value(0)});
            snippetNode->setData(0, KeyRole, QStringLiteral("B|") + insertText + QLatin1Char('|') + description);
        }
        if (n == 0)
            categoryNode->setExpanded(true);
    }
}

void SnippetPane::nodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QStringList parts = item->data(0, KeyRole).toString().split(QLatin1Char('|'));
    if (parts.size() > 2)
        Text1->setPlainText(parts.at(2));
    if (parts.at(0) == QLatin1String("A"))
        return;
    emit SnippetChosen(parts.value(1));
}

void SnippetPane::arrange()
{
    const int w = width();
    const int h = height();
    // Too little height for the tree: it keeps its last size, the rest still follows it.
    if (h - TreeBottomSpace >= 0)
        TreeView1->setGeometry(0, 0, w, h - TreeBottomSpace);
    const int treeHeight = TreeView1->height();
    Label1->move(Margin, treeHeight + Margin);
    Line1->setGeometry(Margin, Label1->y() + RuleBelowLabelTop, qMax(0, w - 2 * Margin), 1);
    Text1->setGeometry(Margin, treeHeight + LabelGap + Label1->height() + Margin, qMax(0, w - BoxRightSpace), BoxHeight);
}

void SnippetPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}
