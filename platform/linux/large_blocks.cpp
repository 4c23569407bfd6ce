#include <malloc.h>

#include "platform/linux/linux_services.h"

namespace platform::linux_impl {

void ReturnLargeBlocksToSystem()
{
    // glibc raises its mmap threshold to the size of each large block freed (up to 32 MB),
    // after which blocks of a picture's size come from the heap, and a heap keeps what it
    // once held: a HEIF photo's planes, freed before its RGB copy is made, then stayed
    // resident beside it (193 MB at the peak instead of 153 MB). Fixed at 1 MB, every
    // block that size or larger has pages of its own, which go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace platform::linux_impl
