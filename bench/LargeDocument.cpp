/** @file LargeDocument.cpp
 *  The generated script read as opening it would, then put in the component. */
#include "LargeDocument.h"

#include "BenchHelpers.h"
#include "ScriptFileGenerator.h"
#include "script/ScriptFileText.h"

#include <cstdio>

using Sc = QsciScintillaBase;

bool LargeDocument::open(const QString &path, qint64 megabytes)
{
    ScriptFileGenerator generator;
    // Megabytes are decimal, so 100 gives 100,000,000 bytes, and the generator may write a little
    // more to finish its last block.
    if (!generator.write(path, megabytes * 1000000)) {
        std::printf("could not write %s\n", qPrintable(path));
        return false;
    }
    m_utf8 = scriptTextOf(BenchHelpers::readFile(path));
    // The code page is set before the text goes in, and undo collection is off, so appending the
    // whole text leaves no undo record.
    m_sci.SendScintilla(Sc::SCI_SETCODEPAGE, Sc::SC_CP_UTF8);
    m_sci.SendScintilla(Sc::SCI_SETUNDOCOLLECTION, 0UL);
    m_sci.SendScintilla(Sc::SCI_APPENDTEXT, uintptr_t(m_utf8.size()), m_utf8.constData());
    m_sci.resize(800, 600);
    m_sci.show();
    return true;
}
