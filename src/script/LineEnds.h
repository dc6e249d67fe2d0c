/** @file LineEnds.h
 *  Finds where lines end (LF, CR LF or a lone CR) in a text read line after line. */
#pragma once

#include <cstring>

class LineEnds
{
public:
    explicit LineEnds(const char *end) : m_end(end) {}

    /// The first LF or CR at or after p (p moving forward only), or the text's end. The library's
    /// search runs many bytes a step; each kind of end is searched for once, so a text with one
    /// kind of end only is not searched to its end for the other at every line.
    const char *after(const char *p)
    {
        if (!m_lf || m_lf < p)
            m_lf = find(p, '\n');
        if (!m_cr || m_cr < p)
            m_cr = find(p, '\r');
        return m_lf < m_cr ? m_lf : m_cr;
    }

private:
    const char *find(const char *p, char c) const
    {
        const auto *found = static_cast<const char *>(std::memchr(p, c, size_t(m_end - p)));
        return found ? found : m_end;
    }

    const char *m_end;
    const char *m_lf = nullptr;
    const char *m_cr = nullptr;
};
