/** @file frmOptions.h
 *  The syntax options dialog: edits a working copy of the highlighter definitions, one per .chl
 *  file of a folder, and on confirmation writes them into their files and into the table. */
#pragma once

#include "modHighlighter.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabBar;

class frmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;
    frmOptions(const frmOptions &) = delete;
    frmOptions &operator=(const frmOptions &) = delete;

    /// Fills the language list and the working copy from the .chl files of strDir; edits not yet
    /// confirmed are dropped.
    void ListLangs(const QString &strDir);

    /// The settings store of the dialog's position ("Settings"/"OptLeft", "OptTop", in twips).
    static QString SettingsName();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// One line of the language list: a copy of the table entry read from its file. A slot
    /// without a definition (the file was not loaded) is shown, but neither saved nor copied.
    struct Slot {
        bool defined = false;
        int source = -1; ///< the table entry it was copied from, and is copied back into
        Highlighter h;
        Highlighter original; ///< h as it was copied: only what differs from it is written
    };

    void buildControls();
    void restorePosition();
    void connectEdits();
    Highlighter *shown();
    void ShowLanguage(int row);
    void ShowStyle();
    void StyleTextChanged(const QString &text);
    void ScrollChanged(int value);
    void TabClicked(int index);
    void ChooseColour(bool fore);
    void showColour(QFrame *box, qint32 value);
    void AddLanguage();
    void Confirm();
    /// Runs edit on the definition and style shown, unless the controls are being filled.
    template<typename Edit>
    void editShown(Edit edit);

    QString m_dir;
    QVector<Slot> m_slots;
    int m_lang = -1;
    int m_style = 0;
    bool m_filling = false;

    QLabel *m_lblLang;
    QListWidget *m_lstLang;
    QPushButton *m_cmdAdd;
    QTabBar *m_tbsOptions;
    QFrame *m_tabPane;
    QFrame *m_picStyles;
    QFrame *m_picKeywords;
    QFrame *m_picSplit;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;

    QLineEdit *m_txtFilter;
    QLineEdit *m_txtComment;
    QLineEdit *m_txtStyle;
    QScrollBar *m_styleScroll;
    QComboBox *m_cmbFont;
    QLineEdit *m_txtSize;
    QLineEdit *m_txtStyleDesc;
    QPushButton *m_cmdFore;
    QFrame *m_picFore;
    QPushButton *m_cmdBack;
    QFrame *m_picBack;
    QCheckBox *m_chkBold;
    QCheckBox *m_chkItalic;
    QCheckBox *m_chkEOL;
    QCheckBox *m_chkUnderline;
    QCheckBox *m_chkVisible;

    QComboBox *m_cmbKeyword;
    QPlainTextEdit *m_txtKeyword;
};
