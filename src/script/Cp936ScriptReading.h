/** @file Cp936ScriptReading.h
 *  Reads a code page 936 script from its own bytes, without decoding the whole text: what the
 *  reading keeps is written in ASCII, so a line that holds none of it is passed over as bytes, and
 *  only the others (sections, directives, braces, lines with an "@" or a say block's open "<")
 *  are decoded, one at a time, and read as ScriptReader reads them. */
#pragma once

#include "ScriptReading.h"

#include <QByteArrayView>

/// The reading of code page 936 bytes: the same as readScript() of their decoded UTF-8 text.
ScriptReading readCp936Script(QByteArrayView bytes);
