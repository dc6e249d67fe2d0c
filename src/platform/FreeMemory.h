/** @file FreeMemory.h
 *  Giving memory that the program has freed back to the system. The C library keeps freed blocks
 *  for later use (in one pool per thread that allocated them), so after a large job, such as the
 *  check of a folder of tens of thousands of scripts, the process would go on holding gigabytes
 *  it no longer uses. */
#pragma once

/// Returns the free memory of every pool to the system; nothing where the C library cannot.
void ReturnFreeMemoryToSystem();
