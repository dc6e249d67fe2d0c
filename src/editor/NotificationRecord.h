/** @file NotificationRecord.h
 *  The record that accompanies every notify message from the editing component to its host. */
#pragma once

#include <QtGlobal>

class QWidget;

namespace Sci {
constexpr int SCN_STYLENEEDED = 2000;
constexpr int SCN_CHARADDED = 2001;
constexpr int SCN_SAVEPOINTREACHED = 2002;
constexpr int SCN_SAVEPOINTLEFT = 2003;
constexpr int SCN_DOUBLECLICK = 2006;
constexpr int SCN_UPDATEUI = 2007;
constexpr int SCN_MODIFIED = 2008;
constexpr int SCN_MARGINCLICK = 2010;
constexpr int SCN_PAINTED = 2013;
constexpr int SCN_USERLISTSELECTION = 2014;
} // namespace Sci

/// Header (source window, source id, code) followed by the component's notification fields.
struct NotificationRecord {
    QWidget *hwndFrom = nullptr;
    quintptr idFrom = 0;
    int code = 0;
    int position = 0;
    int ch = 0;
    int modifiers = 0;
    int modificationType = 0;
    const char *text = nullptr;
    int length = 0;
    int linesAdded = 0;
    int message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
    int line = 0;
    int foldLevelNow = 0;
    int foldLevelPrev = 0;
    int margin = 0;
    int listType = 0;
    int x = 0;
    int y = 0;
};
