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

/// What the other scripts of a file's folder are written in, where that is known: it moves the
/// point at which a file that reads both ways counts as UTF-8.
enum class FolderLeaning { Unknown, Cp936, Utf8 };

/// The rule: a byte-order mark names UTF-8 or UTF-16 when the rest is valid in it. Without one,
/// bytes that are valid UTF-8 throughout, with a multi-byte sequence, are read both ways and
/// weighed: they are UTF-8 only where that reading is clearly the better one. Being valid UTF-8
/// is not enough: 682 of the most common Chinese characters are, as code page 936 bytes, valid
/// two-byte UTF-8 too (小写谢谢 reads as Cyrillic "Сдлл"), so a short script can be both. A
/// reading gains by common Chinese characters and Chinese punctuation, by letters of one script,
/// and loses by rare characters, extension and user-defined codes, control codes, letters of many
/// scripts and bytes that do not decode. Everything else, files with invalid sequences included,
/// is code page 936. Runs at memory speed on plain ASCII and stops at the first byte that settles it.
FileEncoding detectFileEncoding(QByteArrayView bytes, FolderLeaning leaning = FolderLeaning::Unknown);

/// The same rule fed piece by piece (a file read in pieces); pieces may split any sequence.
class FileEncodingDetector
{
public:
    void feed(QByteArrayView piece);
    /// The answer for everything fed so far, taken as the whole file.
    FileEncoding result(FolderLeaning leaning = FolderLeaning::Unknown) const;
    /// True once no further bytes can change the answer away from code page 936.
    bool settled() const { return m_invalid; }
    /// Whether the answer was weighed between two readings, so that the folder's leaning can move it.
    bool weighed() const;
    /// How much better the UTF-8 reading is than the code page 936 one (negative: worse).
    int utf8Margin() const;

private:
    void feedUtf8(const unsigned char *p, const unsigned char *end);
    void feedUtf16(const unsigned char *p, const unsigned char *end);
    void weigh(const unsigned char *p, const unsigned char *end);
    void weighUtf8(char32_t codePoint);
    void weighCp936(unsigned lead, unsigned trail);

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
    // Weighing the two readings of valid UTF-8: each reading's weight so far, the characters
    // weighed (a few thousand settle it), and where each reading stands between pieces.
    int m_utf8Weight = 0;
    int m_cp936Weight = 0;
    int m_weighedCharacters = 0;
    char32_t m_codePoint = 0;
    int m_utf8Left = 0;
    int m_cp936Lead = -1;
    unsigned m_scripts = 0; ///< the letter scripts the UTF-8 reading met, one bit each
};

/// One line of a file as it reads in code page 936 and in the encoding it was taken for, to show
/// a person both: the first line that reads differently, each reading cut to a screen line.
struct TwoReadings {
    QString cp936;
    QString other;
};
TwoReadings twoReadingsOfALine(QByteArrayView bytes, FileEncoding encoding);

/// Length of the byte-order mark that begins a file of that encoding (0 for none).
int byteOrderMarkLength(FileEncoding encoding);
/// The text of bytes in that encoding, without its byte-order mark.
QString decodeFileText(QByteArrayView bytes, FileEncoding encoding);
/// The encoding's name as the status bar shows it.
QString fileEncodingName(FileEncoding encoding);
