/** @file modHighlighter.cpp
 *  The highlighter table: reading .chl files, choosing by extension, applying to an editor. */
#include "modHighlighter.h"

#include "platform/ProfileFile.h"
#include "editor/clsScintilla.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QVector<Highlighter> g_table;
qint16 g_count = 0;

constexpr qint16 ValueSize = 1024;

QString readData(const ProfileView &file, const QString &key)
{
    return ReadProfileString(QStringLiteral("data"), key, ValueSize, file);
}

/// A numeric field: any number, rounded down. Not a number, or beyond 32 bits, fails the load.
bool toNumber(const QString &text, qint32 *out)
{
    bool ok = false;
    const double value = std::floor(text.toDouble(&ok));
    if (!ok || !std::isfinite(value) || value < std::numeric_limits<qint32>::min()
        || value > std::numeric_limits<qint32>::max())
        return false;
    *out = qint32(value);
    return true;
}

/// Reads the style string of style n into h. Fields are taken in the order the files have
/// always been read; the first one missing or not a number fails, leaving those before it.
bool readStyle(Highlighter &h, int n, const QString &value)
{
    const QStringList fields = value.split(QLatin1Char(':'));
    QString f;
    const auto field = [&fields, &f](int i) {
        if (i >= fields.size())
            return false;
        f = fields.at(i);
        return true;
    };
    const auto isLetter = [&f](char letter) { return f.toUpper() == QLatin1Char(letter); };

    if (!field(0))
        return false;
    h.Bold[n] = isLetter('B') ? 1 : 0;
    if (!field(1))
        return false;
    h.Italic[n] = isLetter('I') ? 1 : 0;
    if (!field(2))
        return false;
    h.Underline[n] = isLetter('U') ? 1 : 0;
    if (!field(3))
        return false;
    h.Visible[n] = isLetter('V') ? 1 : 0;
    if (!field(5))
        return false;
    h.EOLFilled[n] = isLetter('E') ? 1 : 0;
    if (!field(7))
        return false;
    if (!f.isEmpty())
        h.Font[n] = f;
    if (!field(8))
        return false;
    if (f != QLatin1String("0") && !toNumber(f, &h.Size[n]))
        return false;
    if (!field(9))
        return false;
    if (!f.isEmpty() && !toNumber(f, &h.Fore[n]))
        return false;
    if (!field(10))
        return false;
    if (!f.isEmpty() && !toNumber(f, &h.Back[n]))
        return false;
    if (!field(11))
        return false;
    if (!f.isEmpty())
        h.StyleDesc[n] = f;
    return true;
}

void copyStyle(Highlighter &h, int from, int to)
{
    for (Highlighter::Styles *field :
         {&h.Bold, &h.Italic, &h.Underline, &h.Visible, &h.EOLFilled, &h.Fore, &h.Back, &h.Size})
        (*field)[to] = (*field)[from];
    h.Font[to] = h.Font[from];
    h.StyleDesc[to] = h.StyleDesc[from];
}

bool byName(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QVector<Highlighter> &Highlighters() { return g_table; }

qint16 HighlighterCount() { return g_count; }

void ResetHighlighters()
{
    g_table.clear();
    g_count = 0;
}

QStringList ListHighlighterFiles(const QString &strDir)
{
    // Name filters match without regard to case, so ".CHL" and ".chl" are both found.
    QStringList names = QDir(strDir).entryList({QStringLiteral("*.chl")}, QDir::Files, QDir::NoSort);
    // A fixed order whatever the file system lists: the first file becomes the fallback entry 0.
    std::sort(names.begin(), names.end(), byName);
    return names;
}

void LoadHighlighters(const QString &strDir)
{
    QString dir = strDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    const QStringList names = ListHighlighterFiles(dir);
    for (const QString &name : names) {
        if (g_count >= HighlighterCapacity)
            break;
        LoadHighlighter(dir + name);
    }
}

QString HighlighterFileKey(const QString &strFile) { return QDir::cleanPath(QFileInfo(strFile).absoluteFilePath()); }

bool LoadHighlighter(const QString &strFile)
{
    if (g_count >= HighlighterCapacity)
        return false;
    // Read aside and added only when whole: a half-read definition is never applied.
    Highlighter h;
    const ProfileView file(strFile); // read once for all of its keys

    for (int k = 0; k < HighlighterKeywordSets; ++k)
        h.Keywords[k] = readData(file, QStringLiteral("Keywords[%1]").arg(k)).toLower();

    static const QStringList styleKeys = [] {
        QStringList keys;
        for (int n = 0; n < HighlighterStyleCount; ++n)
            keys << QStringLiteral("Style[%1]").arg(n);
        return keys;
    }();
    const QString style32 = readData(file, styleKeys.at(32));
    // Most styles of a file repeat one string (every missing style stands in for "Style[32]"):
    // a string already read gives its fields again without being taken apart once more.
    QString lastValue;
    int lastStyle = -1;
    for (int n = 0; n < HighlighterStyleCount; ++n) {
        QString value = readData(file, styleKeys.at(n));
        if (value.isEmpty())
            value = style32;
        if (lastStyle >= 0 && value == lastValue) {
            copyStyle(h, lastStyle, n);
            continue;
        }
        h.Bold[n] = h.Italic[n] = h.Underline[n] = h.Visible[n] = h.EOLFilled[n] = 0;
        h.Font[n] = QStringLiteral("Courier New");
        h.Size[n] = 10;
        h.Fore[n] = 0;
        h.Back[n] = 16777215;
        h.StyleDesc[n].clear();
        if (!readStyle(h, n, value))
            return false;
        lastValue = value;
        lastStyle = n;
    }

    const QString language = readData(file, QStringLiteral("Language"));
    if (!language.isEmpty() && !toNumber(language, &h.Language))
        return false;

    QString filter = readData(file, QStringLiteral("Filter"));
    if (!filter.isEmpty() && !filter.endsWith(QLatin1Char('|')))
        filter += QLatin1Char('|');
    if (!filter.isEmpty())
        h.Filter = filter;

    const QString langName = readData(file, QStringLiteral("LangName"));
    if (!langName.isEmpty())
        h.LangName = langName;

    const QString singleComment = readData(file, QStringLiteral("SingleComment"));
    if (!singleComment.isEmpty())
        h.SingleComment = singleComment;

    h.LoadedFrom = HighlighterFileKey(strFile);
    g_table.resize(g_count);
    g_table.append(std::move(h));
    ++g_count;
    return true;
}

qint16 FindHighlighter(const QString &strName)
{
    const int last = std::min<int>(g_table.size(), g_count);
    const QString wanted = strName.toUpper();
    for (int i = 0; i < last; ++i) {
        if (g_table.at(i).LangName.toUpper() == wanted)
            return qint16(i);
    }
    return 0;
}

QString GetHighlighterForFile(const QString &strFile)
{
    const int dot = strFile.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? strFile : strFile.mid(dot + 1)).toLower();

    QString result;
    for (int i = 0; i < g_count; ++i) {
        const Highlighter &h = g_table.at(i);
        if (!h.Filter.isEmpty() && h.Filter.contains(extension, Qt::CaseSensitive))
            result = h.LangName;
    }
    return result;
}

int HighlighterStyleBits(const QString &strName) { return strName.toLower() == QLatin1String("html") ? 7 : 5; }

void ApplyHighlighter(clsScintilla &sciMain, const QString &strName)
{
    if (g_table.isEmpty())
        return;
    const qint16 i = FindHighlighter(strName);
    // A copy: the editor's event handlers run inside these requests and may touch the table.
    const Highlighter h = g_table.at(i);

    sciMain.StyleClearALL();
    sciMain.StartStyle();
    sciMain.lHighlighterNum = i;
    for (int s = 0; s < HighlighterStyleCount; ++s) {
        sciMain.SetStyleBold(s, h.Bold[s]);
        sciMain.SetStyleItalic(s, h.Italic[s]);
        sciMain.SetStyleUnderline(s, h.Underline[s]);
        sciMain.SetStyleVisible(s, h.Visible[s]);
        if (!h.Font[s].isEmpty())
            sciMain.SetStyleFont(s, h.Font[s]);
        sciMain.SetStyleFore(s, h.Fore[s]);
        sciMain.SetStyleBack(s, h.Back[s]);
        sciMain.SetStyleSize(s, h.Size[s]);
        sciMain.SetStyleEOLFilled(s, h.EOLFilled[s]);
    }
    sciMain.SetStyleBits(HighlighterStyleBits(strName));
    // The lexer before the keyword lists: the component gives a newly set lexer none of the lists
    // sent before it.
    sciMain.SetLexer(h.Language);
    for (int k = 0; k < HighlighterKeywordSets; ++k) {
        if (!h.Keywords[k].isEmpty())
            sciMain.SetKeywords(k, h.Keywords[k]);
    }
    sciMain.Colourise();
}
