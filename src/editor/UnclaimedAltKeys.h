/** @file UnclaimedAltKeys.h
 *  An Alt+letter (or digit) that no menu takes reaches the editing component as a key with a
 *  text, and the component would type that text: Alt+T put a "t" into the script. Such a key does
 *  nothing in the document, as in the editors of the platform the scripts come from. */
#pragma once

#include <QObject>

class QsciScintillaBase;

class UnclaimedAltKeys : public QObject
{
    Q_OBJECT

public:
    /// Guards sci's keys for as long as sci lives.
    explicit UnclaimedAltKeys(QsciScintillaBase *sci);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
