/** @file ScriptDocument.cpp
 *  Making a document's services on first use. */
#include "ScriptDocument.h"

#include "CommandHelp.h"
#include "OpenDocumentCheck.h"
#include "LabelJumper.h"
#include "LabelOutline.h"
#include "ScriptCompletion.h"

#include <Qsci/qsciscintillabase.h>

ScriptDocument::ScriptDocument(QsciScintillaBase *sci, QObject *parent) : QObject(parent), m_sci(sci) {}

QsciScintillaBase *ScriptDocument::editor() const { return m_sci; }

LabelOutline *ScriptDocument::reading()
{
    // Made once and parented to this object, so every service below gets the same reading and it
    // is deleted with the document.
    if (!m_reading) {
        m_reading = new LabelOutline(this);
        m_reading->setObjectName(QStringLiteral("ScriptReading"));
        m_reading->setWanted(false);
        m_reading->setEditor(m_sci);
    }
    return m_reading;
}

LabelJumper *ScriptDocument::jumper()
{
    // Calls reading() rather than using m_reading, so asking for the jumper first still makes the
    // shared reading before the jumper.
    if (!m_jumper)
        m_jumper = new LabelJumper(m_sci, reading(), this);
    return m_jumper;
}

ScriptCompletion *ScriptDocument::completion()
{
    if (!m_completion)
        m_completion = new ScriptCompletion(m_sci, reading(), this);
    return m_completion;
}

OpenDocumentCheck *ScriptDocument::check()
{
    if (!m_check)
        m_check = new OpenDocumentCheck(m_sci, reading(), this);
    return m_check;
}

void ScriptDocument::textChanged()
{
    // Until something has asked for the reading there is none, and a change of the text is not a
    // reason to make one.
    if (m_reading)
        m_reading->textChanged();
}
