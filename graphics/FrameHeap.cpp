// The heap setting that drawing needs, through glibc's mallopt.
#include "graphics/FrameHeap.h"

#include "log/ErrorLog.h"

#include <malloc.h>

void keepFrameHeap()
{
    // Either setting also stops glibc from moving its trim threshold by itself.
    if (mallopt(M_TRIM_THRESHOLD, kFrameHeapTrimBytes) != 1 || mallopt(M_TOP_PAD, kFrameHeapPadBytes) != 1)
        logError("GEng", "Cannot keep the frame heap (mallopt)");
}
