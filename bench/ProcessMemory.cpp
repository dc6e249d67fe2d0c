/** @file ProcessMemory.cpp
 *  Plain file reads, so that measuring allocates next to nothing. */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ProcessMemory {
namespace {

qint64 statusField(const char *name)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char buf[256];
    qint64 kb = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(buf, sizeof buf, f)) {
        // The colon test keeps name from matching a longer field that starts with it; strtoll
        // skips the spaces and stops at " kB".
        if (std::strncmp(buf, name, n) == 0 && buf[n] == ':') {
            kb = std::strtoll(buf + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    // A missing field or an unreadable file gives -1; otherwise the kilobytes times 1024.
    return kb < 0 ? -1 : kb * 1024;
}

} // namespace

qint64 resident() { return statusField("VmRSS"); }

qint64 peakResident() { return statusField("VmHWM"); }

bool resetPeak()
{
    FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    // Writing "5" to clear_refs makes the kernel reset the peak resident size to the present one.
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace ProcessMemory
