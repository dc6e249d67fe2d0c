/** @file ChineseFace.h
 *  The face Chinese text is drawn in where "宋体" is asked for. Where a system lacks "宋体", a
 *  browser draws Chinese in one face and falls back to a serif face for Latin letters and digits;
 *  the system's own Simplified Chinese face, named after "宋体", draws both in one face. */
#pragma once

#include <QString>

/// The family fontconfig chooses for Simplified Chinese text ("WenQuanYi Micro Hei"), or an empty
/// text where there is none (or no fontconfig).
QString SystemChineseFace();

/// A CSS font-family value naming face, quoted: "\"WenQuanYi Micro Hei\"", or "sans-serif" for an
/// empty face.
QString CssFontFamily(const QString &face);
