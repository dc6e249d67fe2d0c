/** @file FolderEncoding.h
 *  What the other scripts beside a file are written in: a file whose bytes read both as code page
 *  936 and as UTF-8 is more likely written like its neighbours. */
#pragma once

#include "EncodingDetector.h"

#include <QString>

/// How the other script files (".txt", ".ini") in file's folder lean: code page 936 or UTF-8 by
/// the most of those whose bytes say so (plain ASCII says nothing), Unknown where none does or as
/// many say one as the other. Reads the start of a few dozen files at most.
FolderLeaning EncodingOfNeighbours(const QString &file);
