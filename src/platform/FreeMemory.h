/** @file FreeMemory.h
 *  Giving memory that the program has freed back to the system. The C library keeps freed blocks
 *  for later use, so after a large job, such as the check of a folder of tens of thousands of
 *  scripts, the process would go on holding what it no longer uses. */
#pragma once

/// Returns the free memory of the C library's pools to the system; nothing where it cannot.
void ReturnFreeMemoryToSystem();
