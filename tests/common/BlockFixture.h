/** @file BlockFixture.h
 *  The fixture tree of called blocks (tests/data/blocks/Envir, code page 936, in the server's own
 *  layout) and where each of its references leads as the server loads the scripts. One table, so
 *  that the resolution, the jumps, the references, renaming and the check are all held to the same
 *  answers. */
#pragma once

#include "platform/Cp936Codec.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

namespace BlockFixture {

inline QString envir() { return QStringLiteral(TEST_DATA_DIR "/blocks/Envir"); }

const char *const Merchant = "Market_Def/商人.txt";
const char *const Quests = "QuestDiary/任务/任务.txt";
const char *const Prize = "QuestDiary/任务/领奖.txt";

/// One "@" of the fixture and where it leads.
struct Reference {
    const char *row;
    const char *file;    ///< below Envir
    int line;            ///< from 1
    const char *at;      ///< the text from the "@" on, as the line writes it (its first occurrence)
    const char *leadsTo; ///< "file:line" (line from 1) of the label; "server"; "" for nothing; "text" for no reference
    bool fault;          ///< the check reports it as an undefined label
};

inline const QVector<Reference> &references()
{
    static const QVector<Reference> table = {
        // The merchant: a header, dialogue without "#SAY", calls of two blocks of one file.
        {"header: the server's dialogue", Merchant, 1, "@buy", "server", false},
        {"header: the last name keeps no bracket", Merchant, 1, "@getback", "server", false},
        {"header: an input name", Merchant, 2, "@@sendmsg", "", false},
        {"a called block's label", Merchant, 6, "@任务一", "QuestDiary/任务/任务.txt:2", false},
        {"a label of the file", Merchant, 6, "@问路", "Market_Def/商人.txt:10", false},
        {"a newer text element", Merchant, 7, "@领奖", "Market_Def/商人.txt:13", false},
        {"the server's own", Merchant, 7, "@exit", "server", false},
        {"a #CALL line", Merchant, 8, "@任务一", "QuestDiary/任务/任务.txt:2", false},
        {"the second label of a called block", Merchant, 12, "@任务二的第二段", "QuestDiary/任务/任务.txt:14", false},
        {"a section of a single #CALL", Merchant, 14, "@领奖励", "QuestDiary/任务/领奖.txt:1", false},
        {"a help text of chat commands", Merchant, 17, "@拒绝私聊", "text", false},
        {"a choice after a help text", Merchant, 19, "@main", "Market_Def/商人.txt:4", false},
        {"an input chat command in text", Merchant, 18, "@@sendmsg", "text", false},
        {"a message's text", Merchant, 21, "@后台管理", "text", false},
        {"an element over two lines", Merchant, 24, "@main", "Market_Def/商人.txt:4", false},
        {"a label nowhere", Merchant, 27, "@没有的标签", "", true},
        // The called file: three blocks, each with its own "@下一步".
        {"block one: its own label", Quests, 5, "@下一步", "QuestDiary/任务/任务.txt:6", false},
        {"block one: its caller's label", Quests, 5, "@main", "Market_Def/商人.txt:4", false},
        {"block one: the caller's label in another case", Quests, 8, "@Main", "Market_Def/商人.txt:4", false},
        {"block two: its own label", Quests, 13, "@下一步", "QuestDiary/任务/任务.txt:17", false},
        {"block two: from its second label", Quests, 16, "@下一步", "QuestDiary/任务/任务.txt:17", false},
        {"block two: goto its caller's label", Quests, 19, "@main", "Market_Def/商人.txt:4", false},
        {"block three: its own first label", Quests, 23, "@下一步", "QuestDiary/任务/任务.txt:24", false},
        {"block three: nobody calls it", Quests, 23, "@main", "", false},
        {"a block's goto", Prize, 5, "@领完", "QuestDiary/任务/领奖.txt:6", false},
        {"a block's dialogue without #SAY", Prize, 7, "@main", "Market_Def/商人.txt:4", false},
    };
    return table;
}

/// The text of a fixture file, as the editor holds it.
inline QByteArray utf8Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Cp936::decode(file.readAll()).toUtf8();
}

/// The UTF-8 column of a reference's "@" on its line (from 0), or -1.
inline int columnOf(const QByteArray &utf8, const Reference &reference)
{
    const QList<QByteArray> lines = utf8.split('\n');
    if (reference.line < 1 || reference.line > lines.size())
        return -1;
    return int(lines.at(reference.line - 1).indexOf(QByteArray(reference.at)));
}

} // namespace BlockFixture
