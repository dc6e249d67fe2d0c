/** @file roundtrip_copy.cpp
 *  "roundtrip_copy IN OUT": loads IN into the editor wrapper as a document window does and saves it
 *  unchanged as OUT. CTest then compares the two files with "cmake -E compare_files": a file the
 *  editor only opened and saved must come back byte for byte. */
#include "EditorHost.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: roundtrip_copy IN OUT\n", stderr);
        return 2;
    }
    EditorHost e;
    if (e.sci.LoadFile(QString::fromLocal8Bit(argv[1])) != clsScintilla::LoadResult::Loaded) {
        std::fprintf(stderr, "not loaded: %s\n", argv[1]);
        return 1;
    }
    if (e.sci.SaveToFile(QString::fromLocal8Bit(argv[2])) != clsScintilla::SaveResult::Saved) {
        std::fprintf(stderr, "not saved: %s\n", argv[2]);
        return 1;
    }
    return 0;
}
