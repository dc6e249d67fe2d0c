/** @file ScriptedColourPrompt.h
 *  A colour chooser that answers from a test's script and records what it was asked. */
#pragma once

#include "prompt/ColourPrompt.h"

#include <QList>
#include <QStringList>

class ScriptedColourPrompt : public ColourPrompt
{
public:
    ScriptedColourPrompt() { ColourPrompt::install(this); }
    ~ScriptedColourPrompt() override { ColourPrompt::install(nullptr); }

    QList<std::optional<qint32>> answers; ///< next answers, first first; none left cancels
    QStringList asked;                    ///< "title|initial colour" of every question

    std::optional<qint32> chooseColour(qint32 initial, const QString &title) override
    {
        asked << title + QLatin1Char('|') + QString::number(initial);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
