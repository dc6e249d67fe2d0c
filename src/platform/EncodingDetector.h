/** @file EncodingDetector.h
 *  Tells a file saved in another encoding (UTF-8, UTF-16) from a code page 936 script by its bytes.
 *  No widgets: the document loader asks before converting, a script folder reader may convert
 *  silently; both use the same rule. */
#pragma once

#include <QByteArrayView>
#include <QString>

enum class FileEncoding {
    Cp936,   ///< code page 936, plain ASCII, or bytes that no other rule fits
    Utf8,    ///< valid UTF-8 with at least one multi-byte sequence, no byte-order mark
    Utf8Bom, ///< EF BB BF followed by valid UTF-8
    Utf16LE, ///< FF FE followed by valid little-endian UTF-16
    Utf16BE, ///< FE FF followed by valid big-endian UTF-16
};

/// The rule: a byte-order mark names UTF-8 or UTF-16 when the rest is valid in it; without one,
/// text that is valid UTF-8 throughout and has a multi-byte sequence is UTF-8 (a code page 936
/// script almost never is: its first Chinese character breaks UTF-8). Everything else, files with
/// invalid sequences included, is code page 936. Runs at memory speed on plain ASCII and stops
/// at the first byte that settles it.
FileEncoding detectFileEncoding(QByteArrayView bytes);

/// The same rule fed piece by piece (a file read in pieces); pieces may split any sequence.
class FileEncodingDetector
{
public:
    void feed(QByteArrayView piece);
    /// The answer for everything fed so far, taken as the whole file.
    FileEncoding result() const;
    /// True once no further bytes can change the answer away from code page 936.
    bool settled() const { return m_invalid; }

private:
    void feedUtf8(const unsigned char *p, const unsigned char *end);
    void feedUtf16(const unsigned char *p, const unsigned char *end);

    enum class Mark { Unknown, None, Utf8, Utf16LE, Utf16BE };
    Mark m_mark = Mark::Unknown;
    unsigned char m_head[3] = {}; ///< first bytes, kept until the mark is known
    int m_headLength = 0;
    bool m_invalid = false;
    bool m_multiByte = false;
    unsigned m_utf8State = 6; ///< where a UTF-8 sequence split between pieces stands
    // UTF-16: a byte of a unit kept back, and whether a high surrogate waits for its low one.
    int m_oddByte = -1;
    bool m_highSurrogate = false;
};

/// Length of the byte-order mark that begins a file of that encoding (0 for none).
int byteOrderMarkLength(FileEncoding encoding);
/// The text of bytes in that encoding, without its byte-order mark.
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding);
/// The encoding's name as the status bar shows it.
QString fileEncodingName(FileEncoding encoding);
