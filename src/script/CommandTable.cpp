/** @file CommandTable.cpp
 *  Reading the table's rows, and the table the program carries. */
#include "CommandTable.h"

#include "platform/RegularFile.h"
#include "ScriptFileText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {

// Placed between the signature and the help text in summary().
const QString Separator = QStringLiteral(" — ");

bool isTypeName(const QString &type)
{
    // The type names allowed after the colon in the table's fourth field.
    static const QStringList types = {QStringLiteral("数字"), QStringLiteral("名称"), QStringLiteral("标签"),
                                      QStringLiteral("变量"), QStringLiteral("文字")};
    return types.contains(type);
}

/// "2" → 2..2, "1-3" → 1..3, "2-" → 2..no limit, "" → not stated; false when it is none of them.
bool readCount(const QString &text, int *least, int *most)
{
    *least = *most = -1;
    if (text.isEmpty())
        return true;
    // One or two digits, then optionally a dash and one or two more, so counts run 0..99. "2-"
    // captures the dash but no upper number, so most stays -1 (no limit); "" was already answered
    // above with both -1.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})(?:(-)(\\d{1,2})?)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    *least = match.captured(1).toInt();
    if (match.captured(2).isEmpty())
        *most = *least;
    else if (!match.captured(3).isEmpty())
        *most = match.captured(3).toInt();
    // A reversed range such as "3-1" is refused.
    return *most < 0 || *most >= *least;
}

} // namespace

bool CommandEntry::lastTakesRest() const { return takesRest; }

bool CommandEntry::accepts(int count) const
{
    // With no stated count, any number of arguments is accepted.
    if (!countStated())
        return true;
    if (count < minArguments)
        return false;
    // For "1-3" whose last argument is 文字, lastTakesRest() is true, so 5 arguments pass; without
    // that type, 5 is refused.
    return maxArguments < 0 || lastTakesRest() || count <= maxArguments;
}

QString CommandEntry::countText() const
{
    // An open range ("2-") or a rest-taking last argument is shown as "at least".
    if (maxArguments < 0 || lastTakesRest())
        return QStringLiteral("至少 %1 个").arg(minArguments);
    if (maxArguments == minArguments)
        return QStringLiteral("%1 个").arg(minArguments);
    return QStringLiteral("%1 到 %2 个").arg(minArguments).arg(maxArguments);
}

QString CommandEntry::signature() const
{
    QString out = name;
    for (int i = 0; i < arguments.size(); ++i) {
        // Arguments beyond the minimum are bracketed. Name GOTO, minimum 1, arguments a and b give
        // "GOTO a [b]"; with no stated count, nothing is bracketed.
        const bool optional = countStated() && i >= minArguments;
        out += QLatin1Char(' ');
        out += optional ? QLatin1Char('[') + arguments.at(i).name + QLatin1Char(']') : arguments.at(i).name;
    }
    return out;
}

bool CommandEntry::argumentSpan(int i, int *start, int *end) const
{
    if (i < 0 || i >= arguments.size())
        return false;
    // Walks the same layout as signature(), so the two must change together. For "GOTO a [b]" and
    // i = 1, at starts at 4; k = 0 moves it to 5, then 6; k = 1 moves it to 7, length 3, giving
    // 7..10.
    int at = int(name.size());
    for (int k = 0; k <= i; ++k) {
        const bool optional = countStated() && k >= minArguments;
        const int length = int(arguments.at(k).name.size()) + (optional ? 2 : 0);
        at += 1; // the blank before it
        if (k == i) {
            *start = at;
            *end = at + length;
            return true;
        }
        at += length;
    }
    return false;
}

QString CommandEntry::kindText() const
{
    switch (kind) {
    case Condition: return QStringLiteral("条件");
    case Action: return QStringLiteral("动作");
    // Both falls through to the combined text after the switch.
    case Both: break;
    }
    return QStringLiteral("条件或动作");
}

QString CommandEntry::summary() const { return signature() + Separator + help; }

// May be called more than once: a later row replaces the entry of the same name in place, keeping
// its position. This is how the user's file overrides the carried table.
void CommandTable::read(const QString &text, QVector<Problem> *problems)
{
    static const QRegularExpression namePattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const auto problem = [problems](int line, const QString &reason) {
        if (problems)
            problems->append({line, reason});
    };
    QSet<QByteArray> named;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString row = lines.at(n).trimmed();
        // Blank rows and rows starting with ';' are skipped; reported line numbers are 1-based.
        if (row.isEmpty() || row.startsWith(QLatin1Char(';')))
            continue;
        // The help text may itself contain '|', so fields past the fourth are joined back together
        // below.
        const QStringList fields = row.split(QLatin1Char('|'));
        if (fields.size() < 5) {
            problem(n + 1, QStringLiteral("应有 5 项，以 | 分隔：名称|类别|参数个数|参数|说明"));
            continue;
        }
        CommandEntry entry;
        // Names are stored upper-case and find() upper-cases its argument, so lookup ignores case.
        entry.name = fields.at(0).trimmed().toUpper();
        if (!namePattern.match(entry.name).hasMatch()) {
            problem(n + 1, QStringLiteral("命令名 %1 只能由英文字母、数字和 _ 组成").arg(fields.at(0).trimmed()));
            continue;
        }
        const QString kind = fields.at(1).trimmed();
        if (kind == QStringLiteral("条件"))
            entry.kind = CommandEntry::Condition;
        else if (kind == QStringLiteral("动作"))
            entry.kind = CommandEntry::Action;
        else if (kind == QStringLiteral("两用"))
            entry.kind = CommandEntry::Both;
        else {
            problem(n + 1, QStringLiteral("类别 %1 应为 条件、动作 或 两用").arg(kind));
            continue;
        }
        if (!readCount(fields.at(2).trimmed(), &entry.minArguments, &entry.maxArguments)) {
            problem(n + 1, QStringLiteral("参数个数 %1 应写作 2、1-3 或 2-").arg(fields.at(2).trimmed()));
            continue;
        }
        bool argumentsRead = true;
        for (const QString &argument : fields.at(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype colon = argument.indexOf(QLatin1Char(':'));
            // "x:数字" gives name x, type 数字; "x" gives an empty type. ":数字" (empty name) and "x:"
            // (an empty type after the colon) are refused below.
            CommandEntry::Argument read{colon < 0 ? argument : argument.left(colon),
                                        colon < 0 ? QString() : argument.mid(colon + 1)};
            if (read.name.isEmpty() || (colon >= 0 && !isTypeName(read.type))) {
                problem(n + 1,
                        QStringLiteral("参数 %1 应写作 名称 或 名称:类型（数字、名称、标签、变量、文字）").arg(argument));
                argumentsRead = false;
                break;
            }
            entry.arguments.append(read);
        }
        if (!argumentsRead)
            continue;
        // This is checked only when the count has an upper bound.
        if (entry.maxArguments >= 0 && entry.arguments.size() > entry.maxArguments) {
            problem(n + 1, QStringLiteral("列出的参数比参数个数多"));
            continue;
        }
        // A last argument of type 文字 or 标签 takes the rest of the words, which lifts the upper
        // bound in accepts() and countText().
        entry.takesRest = !entry.arguments.isEmpty()
            && (entry.arguments.constLast().type == QStringLiteral("文字")
                || entry.arguments.constLast().type == QStringLiteral("标签"));
        entry.help = fields.mid(4).join(QLatin1Char('|')).trimmed();
        if (entry.help.isEmpty()) {
            problem(n + 1, QStringLiteral("缺少说明"));
            continue;
        }
        // Lossless, since namePattern allows only ASCII.
        const QByteArray key = entry.name.toLatin1();
        // named covers this call only. A repeat within the same text is reported but the later row
        // still wins; a name from an earlier read() is replaced without a report.
        if (named.contains(key)) {
            problem(n + 1, QStringLiteral("命令 %1 重复，以这一行为准").arg(entry.name));
        }
        named.insert(key);
        const auto known = m_byName.constFind(key);
        if (known != m_byName.cend()) {
            // Replaced in place, so the index held in m_byName stays valid.
            m_entries[known.value()] = std::move(entry);
        } else {
            m_byName.insert(key, int(m_entries.size()));
            m_entries.append(std::move(entry));
        }
    }
}

const CommandEntry *CommandTable::find(const QByteArray &upperName) const
{
    const auto it = m_byName.constFind(upperName);
    return it == m_byName.cend() ? nullptr : &m_entries.at(it.value());
}

const CommandEntry *CommandTable::find(QStringView name) const
{
    // Empty names and names over 64 characters answer null without a lookup.
    if (name.isEmpty() || name.size() > 64)
        return nullptr;
    // Characters outside Latin-1 become '?', which no stored name contains, so such text finds
    // nothing.
    return find(name.toString().toUpper().toLatin1());
}

QStringList CommandTable::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const CommandEntry &entry : m_entries)
        out << entry.name;
    // Sorted by name, not in table order.
    out.sort();
    return out;
}

QString CommandTable::userFilePath()
{
    // Beside the program's settings; the ini form gives a folder on every system.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ScintillaClass"),
                             QStringLiteral("ZorEditor"));
    // commands.txt is looked for in the folder of the program's ini settings file.
    return QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/commands.txt");
}

namespace {

struct Carried {
    CommandTable table;
    QStringList problems;
};

// The carried table comes first, and its problems are not collected. The user's file then
// overrides it row by row. A missing user file is not a problem; one that cannot be read is
// reported and leaves the carried table as it is.
Carried readCarried()
{
    Carried carried;
    QFile own(QStringLiteral(":/script/commands.txt"));
    if (own.open(QIODevice::ReadOnly))
        carried.table.read(QString::fromUtf8(own.readAll()));
    const QString user = CommandTable::userFilePath();
    if (!QFileInfo::exists(user))
        return carried;
    QByteArray bytes;
    const FileProblem problem = ReadRegularFile(user, bytes);
    if (problem != FileProblem::None) {
        carried.problems << QStringLiteral("%1: %2").arg(user, DescribeFileProblem(problem, false));
        return carried;
    }
    QVector<CommandTable::Problem> problems;
    // The bytes go through scriptTextOf before being decoded as UTF-8.
    carried.table.read(QString::fromUtf8(scriptTextOf(bytes)), &problems);
    for (const CommandTable::Problem &p : problems)
        carried.problems << QStringLiteral("%1:%2: %3").arg(user).arg(p.line).arg(p.reason);
    return carried;
}

const Carried &carried()
{
    // C++ makes this initialisation happen once even with several threads. Later changes to the
    // user's file are not seen while the program runs.
    static const Carried table = readCarried(); // once, whichever thread asks first
    return table;
}

} // namespace

const CommandTable &CommandTable::carried() { return ::carried().table; }

// Each problem reads "path:line: reason", or "path: reason" when the file itself could not be
// read.
QStringList CommandTable::userFileProblems() { return ::carried().problems; }
