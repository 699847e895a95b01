// Fuzzes AVI picture reading from memory: frames read forwards, backwards and past gaps, and
// copied as the game copies them, must stay inside the frame buffer.
#include "video/CAviVideo.h"
#include "video/ClipSource.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    auto source = std::make_unique<ClipSource>();
    source->openMemory(MediaBytes(data, data + size));
    CAviVideo video;
    if (!video.open(std::move(source)))
        return 0;
    std::vector<std::uint8_t> copy;
    for (long frame : { 0L, 1L, 3L, 2L, 0L, video.getFrameCount() - 1, video.getFrameCount() }) {
        if (!video.readFrame(frame))
            continue;
        const int rowBytes = video.getPitch();
        copy.resize(static_cast<std::size_t>(rowBytes) * video.getHeight());
        for (int y = 0; y < video.getHeight(); ++y)
            std::memcpy(copy.data() + static_cast<std::size_t>(y) * rowBytes, video.pixels() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    return 0;
}
