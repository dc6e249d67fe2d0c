/** @file IconvConverter.cpp
 *  One iconv(3) call over the whole input into a buffer sized for the worst case, so the baseline
 *  carries no growth or piece handling of its own. */
#include "IconvConverter.h"

#include <cerrno>

IconvConverter::IconvConverter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}

IconvConverter::~IconvConverter()
{
    if (isValid())
        iconv_close(m_cd);
}

bool IconvConverter::convert(const char *input, qsizetype length, QByteArray &out)
{
    if (!isValid())
        return false;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // Code page 936 to UTF-8 takes at most three bytes per byte; UTF-8 to code page 936 shrinks.
    // Pages of the buffer that are never written cost nothing.
    out.resize(3 * length + 16);
    char *in = const_cast<char *>(input);
    size_t inLeft = size_t(length);
    char *o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(m_cd, &in, &inLeft, &o, &outLeft);
    out.resize(o - out.constData());
    return r != size_t(-1) && inLeft == 0 && iconv(m_cd, nullptr, nullptr, &o, &outLeft) != size_t(-1);
}
