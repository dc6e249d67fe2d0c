/** @file RenameLabelDialog.cpp
 *  The name box over the list of places. */
#include "RenameLabelDialog.h"

#include "platform/FileName.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The name box starts with the old label selected, so typing replaces it whole.
RenameLabelDialog::RenameLabelDialog(const QString &label, const QVector<LabelPlace> &places, QWidget *parent)
    : QDialog(parent),
      m_name(new QLineEdit(label)),
      m_places(new QTreeWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(QStringLiteral("重命名标签"));
    auto *nameLabel = new QLabel(QStringLiteral("新名称(&N):"));
    nameLabel->setBuddy(m_name);
    m_name->selectAll();
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("重命名(&R)"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    // Distinct files are found by exact path comparison; three places in two files give "将更改 2
    // 个文件中的 3 处".
    QStringList files;
    for (const LabelPlace &place : places)
        if (!files.contains(place.path))
            files << place.path;
    auto *summary = new QLabel(QStringLiteral("将更改 %1 个文件中的 %2 处：").arg(files.size()).arg(places.size()));
    m_places->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("行号"), QStringLiteral("内容")});
    m_places->setRootIsDecorated(false);
    m_places->setUniformRowHeights(true);
    m_places->setFocusPolicy(Qt::StrongFocus);
    // One row per place. The file's name alone is shown, with the full path in the tooltip, and
    // the line is shown 1-based.
    for (const LabelPlace &place : places) {
        auto *row = new QTreeWidgetItem(m_places);
        row->setText(0, FileNameForDisplay(QFileInfo(place.path).fileName()));
        row->setToolTip(0, QDir::toNativeSeparators(FileNameForDisplay(place.path)));
        row->setText(1, QString::number(place.line + 1));
        row->setText(2, place.lineText.trimmed());
    }
    // Only the file and line columns are sized to their contents.
    m_places->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_places->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(m_name);
    layout->addWidget(summary);
    layout->addWidget(m_places, 1);
    layout->addWidget(m_buttons);
    resize(560, 360);
    // Nothing is checked before accept: newName returns the box's text as typed, including an
    // empty or unchanged name.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Tab moves from the name box into the list of places.
    setTabOrder(m_name, m_places);
    m_name->setFocus();
}

QString RenameLabelDialog::newName() const { return m_name->text(); }
