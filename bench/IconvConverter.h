/** @file IconvConverter.h
 *  The C library's iconv(3) over a whole buffer: the in-process baseline the codec is held against. */
#pragma once

#include <QByteArray>

#include <iconv.h>

class IconvConverter
{
public:
    IconvConverter(const char *to, const char *from);
    ~IconvConverter();
    IconvConverter(const IconvConverter &) = delete;
    IconvConverter &operator=(const IconvConverter &) = delete;

    bool isValid() const { return m_cd != iconv_t(-1); }
    /// Converts all of input into out (resized to fit); false on a sequence iconv rejects.
    bool convert(const char *input, qsizetype length, QByteArray &out);

private:
    iconv_t m_cd;
};
