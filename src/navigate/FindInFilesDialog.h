/** @file FindInFilesDialog.h
 *  Asks what to search for in which files: the text, the folder, the file patterns and the
 *  options. It only gathers the query; the search runs elsewhere. */
#pragma once

#include "FindInFilesJob.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindInFilesDialog(QWidget *parent = nullptr);

    /// Fills the boxes: the text (the selection, say), the folder and the last patterns.
    void setQuery(const FindInFilesQuery &query);
    FindInFilesQuery query() const;

    QComboBox *textBox() const { return m_text; }
    QLineEdit *folderBox() const { return m_folder; }
    QLineEdit *patternBox() const { return m_patterns; }
    QPushButton *findButton() const { return m_find; }

    void accept() override;

    /// The query of the last search that was started, kept in the settings: what the dialog
    /// offers again, in this run and the next. The folder is "" before any search.
    static FindInFilesQuery Remembered();
    static void Remember(const FindInFilesQuery &query);

private:
    void browse();

    QComboBox *m_text;
    QLineEdit *m_folder;
    QPushButton *m_browse;
    QLineEdit *m_patterns;
    QCheckBox *m_subfolders;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regex;
    QPushButton *m_find;
    QPushButton *m_cancel;
};
