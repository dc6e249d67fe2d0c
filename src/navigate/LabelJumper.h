/** @file LabelJumper.h
 *  Jumping from a label reference to its label in the same document (F12 or Ctrl+click) and back
 *  (Alt+Left), with a short history of where each jump started. One per editing component. */
#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class QsciScintillaBase;

class LabelJumper : public QObject
{
    Q_OBJECT

public:
    static constexpr int HistoryLength = 50;

    /// The jumper of a component, made on first use; it lives as long as the component.
    static LabelJumper *of(QsciScintillaBase *sci);

    /// Jumps from the reference at the caret; false (and a notice) when there is none to follow.
    bool jumpFromCaret();
    /// Jumps from the reference at a document position.
    bool jumpFrom(long position);
    /// Goes back to where the last jump started; false when there is none.
    bool goBack();
    int historySize() const { return int(m_origins.size()); }

signals:
    /// A short text for the status bar ("未找到标签 @name").
    void notice(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelJumper(QsciScintillaBase *sci);

    QPointer<QsciScintillaBase> m_sci;
    QVector<long> m_origins;
};
