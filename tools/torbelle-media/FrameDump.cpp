// Frame dumps through cairo's PNG writer.
#include "FrameDump.h"

#include "SourceDiagnosis.h"

#include "video/CVideoClip.h"
#include "video/FrameCopy.h"

#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Decodes a clip without sound and writes each picture it yields as a PNG. dumpClipFrames owns one
// pixel buffer: copyFrame fills it through a FrameTarget, then writePng wraps the same memory in a
// cairo surface, so a picture must be written before the next is copied. The surface only borrows
// the pixels, and a surface that could not be created reports its error through the write call, so
// one status check covers both.
bool writePng(const std::vector<std::uint8_t>& pixels, int width, int height, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "torbelle-media: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

void showProgress(int frames, int total)
{
    // When stderr goes to a file or a pipe, the redrawn line would only fill it with carriage
    // returns.
    if (!::isatty(STDERR_FILENO))
        return;
    if (total > 0) {
        const int width = 40;
        // Scales to 40 columns: 50 of 200 frames give 10 marks and 30 blanks. A total of zero or
        // less would break the division, so that case prints a bare count.
        const int done = frames * width / total;
        std::fprintf(stderr, "\r[%.*s%*s] %d/%d", done, "########################################", width - done, "", frames, total);
    } else {
        std::fprintf(stderr, "\r%d frames", frames);
    }
}

} // namespace

int dumpClipFrames(const char* locator, const char* password, const char* folder)
{
    CVideoClip clip;
    clip.setAudioEnabled(false);
    if (!clip.Open(locator, true, password)) {
        reportUnopened("clip", locator, password);
        return -1;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The error code is tested, not the return value, since create_directories also returns false
    // for a folder that already exists.
    if (error) {
        std::fprintf(stderr, "torbelle-media: cannot make folder %s: %s\n", folder, error.message().c_str());
        return -1;
    }
    const int width = clip.getWidth();
    const int height = clip.getHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    const FrameTarget target{ pixels.data(), width * 4, width, height };
    int frames = 0;
    for (;;) {
        // The copy comes before the first Step and before the isFinished test, so the picture
        // present after Open and the last one are both written. When copyFrame yields nothing, no
        // number is used up and the file names stay without gaps.
        if (copyFrame(clip, target)) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", frames);
            if (!writePng(pixels, width, height, (std::filesystem::path(folder) / name).string()))
                return -1;
            ++frames;
            showProgress(frames, clip.getFrameCount());
        }
        if (clip.isFinished())
            break;
        clip.Step();
    }
    if (::isatty(STDERR_FILENO))
        std::fprintf(stderr, "\n");
    return frames;
}
