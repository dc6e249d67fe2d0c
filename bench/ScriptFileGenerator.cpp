/** @file ScriptFileGenerator.cpp
 *  The phrases are encoded to code page 936 once, by Qt's GBK converter rather than our own codec,
 *  so the file does not depend on the code under measurement; lines are then assembled from bytes. */
#include "ScriptFileGenerator.h"

#include <QFile>
#include <QStringEncoder>

namespace {

// One encoder serves the whole list; Q_ASSERT checks that each phrase encoded without error, in
// debug builds only.
QVector<QByteArray> encodeAll(std::initializer_list<const char *> utf8)
{
    QStringEncoder gbk("GBK");
    QVector<QByteArray> out;
    for (const char *s : utf8) {
        QByteArray bytes = gbk.encode(QString::fromUtf8(s));
        Q_ASSERT(!gbk.hasError());
        out.append(bytes);
    }
    return out;
}

} // namespace

ScriptFileGenerator::ScriptFileGenerator()
{
    // Mostly simplified characters (trail bytes 0xA1-0xFE), with some traditional ones whose trail
    // bytes fall below 0x80, so both kinds of double-byte code occur.
    m_phrases = encodeAll({
        "勇士",
        "你好",
        "欢迎来到新手村",
        "我这里有很多好东西",
        "你想要做什么",
        "最近城外不太平",
        "听说北边的山洞里出现了怪物",
        "只要你带来十张狼皮",
        "我就送你一件宝物",
        "等级不够的人不要去",
        "金币不足",
        "请稍后再来",
        "小心行事",
        "药店老板",
        "铁匠铺",
        "传送员",
        "守卫队长",
        "商人",
        "这把刀是我祖传的",
        "修理装备需要一些费用",
        "仓库保管员",
        "行会",
        "攻城战就要开始了",
        "城主有令",
        "所有人不得在城内打斗",
        "天色已晚",
        "客官里面请",
        "本店童叟无欺",
        "你的背包已满",
        "恭喜你完成了任务",
        "获得经验",
        "继续努力吧",
        "年轻人",
        "这个世界需要英雄",
        "魔法师",
        "道士",
        "战士",
        "沉睡的巨龙",
        "远古的遗迹",
        "神秘的宝箱",
        "据说藏有无尽的财富",
        "可惜无人能够打开",
        "歡迎光臨本店",
        "這裏是邊境",
        "們",
        "請選擇你的職業",
        "傳說中的寶劍",
        "衝鋒",
        "鬥士",
        "風雲變幻",
    });
    // Each list must be non-empty, because pick takes an index modulo its size.
    m_punctuation = encodeAll({"，", "。", "！", "？", "：", "；", "“", "”", "……", "、"});
    m_items = encodeAll({"金创药", "魔法药", "回城卷轴", "随机传送卷", "强效金创药", "铁剑", "木剑", "布衣", "皮甲",
                         "金币", "狼皮", "鸡肉", "祝福油", "战神盔甲", "屠魔之刃"});
    m_places = encodeAll({"新手村", "主城", "北方山洞", "沙漠", "古墓", "海港", "雪原", "地下城"});
    m_choices = encodeAll({"选择", "购买", "出售", "修理", "离开", "返回", "接受任务", "放弃任务", "传送", "存放物品",
                           "取回物品", "查看排行榜"});
    m_comments =
        encodeAll({";以下是商人的对话", ";任务开始", ";检查等级", ";给予奖励", ";传送到地图", ";注意: 不要修改此行"});
}

quint64 ScriptFileGenerator::next()
{
    // splitmix64: fixed seed, so every run writes the same file.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void ScriptFileGenerator::line(QByteArray &out, const QByteArray &text)
{
    out += text;
    // Every line ends in CR LF and is counted in m_lines.
    out += "\r\n";
    ++m_lines;
}

void ScriptFileGenerator::dialogue(QByteArray &out)
{
    QByteArray text;
    // Three to eight parts, each closed by punctuation; about a quarter of parts also get an item,
    // and an eighth the user name tag.
    const int parts = 3 + below(6);
    for (int i = 0; i < parts; ++i) {
        text += pick(m_phrases);
        if (below(4) == 0)
            text += pick(m_items);
        if (below(8) == 0) {
            text += "<$USERNAME>";
        }
        text += pick(m_punctuation);
    }
    switch (below(4)) {
    // About a quarter of lines end in a choice linking to a label numbered from 0 to m_labels,
    // which here is the count of block headers written so far; another quarter end in a space and
    // a backslash.
    case 0: text += '<' + pick(m_choices) + "/@label" + QByteArray::number(below(m_labels + 1)) + '>'; break;
    case 1: text += " \\"; break;
    default: break;
    }
    line(out, text);
}

void ScriptFileGenerator::block(QByteArray &out)
{
    // The first block is headed [@main], and later ones [@label1], [@label2] and so on, since
    // m_labels counts headers.
    line(out, m_labels == 0 ? QByteArray("[@main]") : "[@label" + QByteArray::number(m_labels) + ']');
    ++m_labels;
    // One block in three gets a comment line under its header.
    if (below(3) == 0)
        line(out, pick(m_comments));
    line(out, "#IF");
    switch (below(3)) {
    case 0: line(out, "CHECKLEVEL " + QByteArray::number(1 + below(60))); break;
    case 1: line(out, "CHECKITEM " + pick(m_items) + ' ' + QByteArray::number(1 + below(10))); break;
    default: line(out, "CHECKGOLD " + QByteArray::number(100 * (1 + below(500)))); break;
    }
    line(out, "#ACT");
    line(out, "GIVE " + pick(m_items) + ' ' + QByteArray::number(1 + below(5)));
    if (below(2) == 0)
        line(out, "TAKE " + pick(m_items) + ' ' + QByteArray::number(1 + below(3)));
    if (below(4) == 0)
        line(out,
             "MAPMOVE " + pick(m_places) + ' ' + QByteArray::number(below(400)) + ' ' + QByteArray::number(below(400)));
    line(out, "#SAY");
    // Two to nine dialogue lines.
    for (int n = 2 + below(8); n > 0; --n)
        dialogue(out);
    // Links forward to the label the next block would be headed with, and back to @main.
    line(out,
         '<' + pick(m_choices) + "/@label" + QByteArray::number(m_labels) + "> " + '<' + pick(m_choices) + "/@main>");
    line(out, "#ELSESAY");
    dialogue(out);
    // An empty line closes the block.
    line(out, QByteArray());
}

bool ScriptFileGenerator::write(const QString &path, qint64 bytes)
{
    // The state is reset on every write, so the same bytes always give the same file.
    m_state = 0x5A4F52;
    m_written = m_lines = 0;
    m_labels = 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer;
    buffer.reserve(1 << 21);
    while (m_written < bytes) {
        buffer.clear();
        // Blocks are gathered into a buffer of about 1 MiB per write. No more blocks are added
        // once the bytes written plus the buffer reach bytes, so the file passes bytes by at most
        // one block.
        while (buffer.size() < (1 << 20) && m_written + buffer.size() < bytes)
            block(buffer);
        // A short write ends the run with false and leaves the file partly written.
        if (file.write(buffer) != buffer.size())
            return false;
        m_written += buffer.size();
    }
    return file.flush();
}
