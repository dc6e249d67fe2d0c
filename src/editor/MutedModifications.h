/** @file MutedModifications.h
 *  Masks the component's modification notices while a bulk change runs and restores the mask when
 *  it ends, however it ends. Each notice costs the component milliseconds in a large document (it
 *  counts characters from the start of the text for its accessibility layer). */
#pragma once

#include "clsScintilla.h"

#include <Qsci/qsciscintillabase.h>

class MutedModifications
{
public:
    explicit MutedModifications(clsScintilla &sci)
        : m_sci(sci),
          m_mask(sci.SendEditor(QsciScintillaBase::SCI_GETMODEVENTMASK))
    {
        m_sci.SendEditor(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    }
    ~MutedModifications()
    {
        m_sci.SendEditor(QsciScintillaBase::SCI_SETMODEVENTMASK, m_mask);
        m_sci.NoteTextChanged(); // the notices it kept back may have told of changes of the text
    }
    MutedModifications(const MutedModifications &) = delete;
    MutedModifications &operator=(const MutedModifications &) = delete;

private:
    clsScintilla &m_sci;
    long m_mask;
};
