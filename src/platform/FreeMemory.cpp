/** @file FreeMemory.cpp */
#include "FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreeMemoryToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0); // the free blocks of every pool, and the main pool's free top
#endif
}
