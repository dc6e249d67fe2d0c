/** @file FileChooser.h
 *  The open, save and folder dialogs of the desktop prompt. Folders are listed by the bytes of their
 *  names (FolderListing.h): a name that is not UTF-8 (a GBK name from a Windows archive) shows as
 *  code page 936 text and is chosen by its bytes. The toolkit's own dialog reads names as UTF-8,
 *  leaves such a file out and shows such a folder empty. */
#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <QVector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class FileChooser : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileChooser)

public:
    enum class Mode { OpenFile, SaveFile, Folder };

    /// filter in Qt's form ("desc (*.a *.b);;…", empty for every file); folder is the one shown
    /// first (the nearest existing one above it when it is gone).
    FileChooser(Mode mode, const QString &title, const QString &filter, const QString &folder, QWidget *parent = nullptr);

    /// Puts a name in the name box, its part before the extension selected (save dialog).
    void proposeName(const QString &name);
    /// The file or folder chosen, by its exact bytes; empty until the dialog is accepted.
    QString chosenPath() const { return m_chosen; }
    /// The folder listed.
    QString folder() const { return m_folder; }
    /// Lists folder; false, and nothing changes, when it cannot be read.
    bool showFolder(const QString &folder);
    /// Where the last dialog was left, where the next starts: the working folder at first.
    static QString lastFolder();

    QLineEdit *locationBox() const { return m_location; }
    QListWidget *list() const { return m_list; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *filterBox() const { return m_filter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void goUp();
    void enterPressed();
    void acceptName();
    void activate(QListWidgetItem *item);
    void choose(const QString &path);
    /// Save dialog: whether path may be given, asking first when a file of that name exists.
    bool replaceAllowed(const QString &path);
    /// A typed name as a path: relative to the folder listed, each part that names no entry as
    /// typed matched against the entries' names as shown.
    QString resolve(const QString &typed) const;

    Mode m_mode;
    QString m_folder;
    QString m_chosen;
    QString m_listedName; ///< the real name of the entry whose shown name the list put in the name box
    QVector<QVector<QRegularExpression>> m_patterns; ///< of each filter entry; empty matches all
    QLineEdit *m_location;
    QPushButton *m_up;
    QListWidget *m_list;
    QLineEdit *m_name;
    QComboBox *m_filter;
    QPushButton *m_ok;
};
