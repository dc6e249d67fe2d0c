/** @file UserGuide.h
 *  "使用说明": the users' guide in Chinese (docs/使用说明.md, carried inside the program) in a window
 *  of its own beside the documents, opened from the help menu or with F1. */
#pragma once

#include <QDialog>

class QTextBrowser;

class UserGuide : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserGuide)

public:
    /// Shows the guide over parent: made the first time, brought to the front after.
    static UserGuide *showOver(QWidget *parent);

    QTextBrowser *text() const { return m_text; }

private:
    explicit UserGuide(QWidget *parent);

    QTextBrowser *m_text;
};
