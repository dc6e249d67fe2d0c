/** @file frmNewLang.h
 *  The new-language dialog: writes a new .chl file with a name, a lexer and a default style, and
 *  loads it into the highlighter table. */
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

class frmNewLang : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewLang(QWidget *parent = nullptr);
    frmNewLang(const frmNewLang &) = delete;
    frmNewLang &operator=(const frmNewLang &) = delete;

    /// The folder the new file goes into; set before showing.
    QString strDir;

signals:
    /// A language was created in strDir and loaded into the table.
    void LanguageCreated(const QString &strDir);

private:
    void LexerClicked(int position);
    void ChooseColour(bool fore);
    void showColour(QFrame *box, qint32 value);
    /// The list position of the lexer named in the lexer box, or -1.
    int lexerPosition() const;
    /// Why name cannot name a language file; "" when it can.
    QString nameProblem(const QString &name) const;
    void Create();

    qint32 m_fore = 0;
    qint32 m_back = 16777215;

    QComboBox *m_cmbLexer;
    QComboBox *m_cmbFont;
    QLineEdit *m_txtSize;
    QPushButton *m_cmdFore;
    QFrame *m_picFore;
    QPushButton *m_cmdBack;
    QFrame *m_picBack;
    QLineEdit *m_txtName;
    QFrame *m_picSplit;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};
