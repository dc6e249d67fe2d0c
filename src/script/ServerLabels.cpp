/** @file ServerLabels.cpp
 *  The table of labels the server answers itself. */
#include "ServerLabels.h"

#include "LabelIndex.h"

const LabelIndex &serverAnsweredLabels()
{
    static const LabelIndex index = [] {
        LabelIndex labels;
        const char *const names[] = {"exit",    "close",   "buy",      "sell",   "repair",     "s_repair",
                                     "storage", "getback", "makedrug", "prices", "upgradenow", "getbackupgnow"};
        int id = 0;
        for (const char *name : names)
            labels.add(QString::fromLatin1(name), id++);
        return labels;
    }();
    return index;
}
