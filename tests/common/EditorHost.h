/** @file EditorHost.h
 *  A host window holding an editor wrapper set up the way a document window sets up its own:
 *  code page 936 with the Chinese character set, created as the window's own component and
 *  attached to it. Shared by the tests and the benchmarks. */
#pragma once

#include "editor/clsScintilla.h"

#include <QSize>
#include <QWidget>

#include <functional>

/// What a user of EditorHost may choose; the defaults give a hidden 400 x 300 window.
struct EditorHostSetup {
    QSize size{400, 300};
    bool shown = false;
    /// Extra settings, made once the wrapper is attached and before the window is sized and shown.
    std::function<void(clsScintilla &)> configure;
};

struct EditorHost {
    QWidget host;
    clsScintilla sci;

    explicit EditorHost(const EditorHostSetup &setup = {})
    {
        sci.CodePage = 936;
        sci.CharsetCode = 134;
        sci.CreateScintilla(&host, false, nullptr);
        sci.Attach(&host);
        if (setup.configure)
            setup.configure(sci);
        host.resize(setup.size);
        sci.SizeScintilla(0, 0, setup.size.width(), setup.size.height());
        if (setup.shown)
            host.show();
    }
    ~EditorHost() { sci.Detach(&host); }
    EditorHost(const EditorHost &) = delete;
    EditorHost &operator=(const EditorHost &) = delete;
};
