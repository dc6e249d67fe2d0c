/** @file ChineseFace.cpp
 *  The system's Simplified Chinese face, asked of fontconfig. */
#include "ChineseFace.h"

#ifdef ZOR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

QString SystemChineseFace()
{
#ifdef ZOR_HAVE_FONTCONFIG
    // The fontconfig query runs once, on the first call, and its result, an empty one included, is
    // kept for the rest of the process.
    static const QString face = [] {
        QString family;
        if (!FcInit())
            return family;
        // This parses to a pattern that asks only for Simplified Chinese coverage. The two
        // substitute calls fill in the configured defaults before matching.
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=zh-cn"));
        if (!pattern)
            return family;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
            // The best match may still be a face without Chinese (no Chinese font installed).
            FcLangSet *langs = nullptr;
            FcChar8 *name = nullptr;
            // A family is taken only when the match's language set covers zh-cn; otherwise family
            // stays empty.
            if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch
                && FcLangSetHasLang(langs, reinterpret_cast<const FcChar8 *>("zh-cn")) != FcLangDifferentLang
                && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
                family = QString::fromUtf8(reinterpret_cast<const char *>(name));
            FcPatternDestroy(match);
        }
        // The pattern is owned here and is destroyed on every path after it was created, as is the
        // match.
        FcPatternDestroy(pattern);
        return family;
    }();
    return face;
#else
    return QString();
#endif
}

QString CssFontFamily(const QString &face)
{
    if (face.isEmpty())
        return QStringLiteral("sans-serif");
    QString quoted = face;
    // Backslashes are escaped before quotes, so the backslash added for a quote is not doubled:
    // a"b becomes "a\"b".
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.remove(QLatin1Char('\n'));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
