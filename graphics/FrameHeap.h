// The heap setting that drawing needs: memory freed during a frame stays with the process.
#pragma once

/// The software renderer frees many megabytes every frame; glibc would hand them back to the
/// kernel at once and fault them in again, page by page, the next frame. From this call on the
/// heap keeps up to kFrameHeapTrimBytes free at its top and grows in steps of kFrameHeapPadBytes.
/// The video device calls it when it is created; calling it again changes nothing.
void keepFrameHeap();

inline constexpr int kFrameHeapTrimBytes = 128 * 1024 * 1024;
inline constexpr int kFrameHeapPadBytes = 32 * 1024 * 1024;
