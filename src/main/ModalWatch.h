/** @file ModalWatch.h
 *  Whether a dialog holds the program just now (a question, a file dialog), and word once it has
 *  closed: what comes in meanwhile from outside (a hand-over of a file) waits for its answer. */
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class ModalWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether a modal dialog is open; when one is, closed() comes once it is gone.
    bool modalOpen();

signals:
    /// The dialog that was open is closed (another may still be open: ask again).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_modal;
};
