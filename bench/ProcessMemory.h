/** @file ProcessMemory.h
 *  This process's resident and peak resident memory, from /proc/self/status (Linux only). */
#pragma once

#include <QtGlobal>

namespace ProcessMemory {

/// VmRSS in bytes, or -1 when unknown.
qint64 resident();
/// VmHWM (peak resident) in bytes, or -1 when unknown.
qint64 peakResident();
/// Resets the peak to the present resident size; false when the kernel refuses.
bool resetPeak();

} // namespace ProcessMemory
