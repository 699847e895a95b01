// Describing sounds and clips as the program reads them.
#include "MediaInfo.h"

#include "SourceDiagnosis.h"

#include "audio/CMp3Decoder.h"
#include "audio/WavFormat.h"
#include "media/MediaKind.h"
#include "media/MediaReaders.h"
#include "video/AvInput.h"
#include "video/CVideoClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Reports on a sound or a clip by running it through the program's own readers and decoders.
// printMediaInfo picks the branch from the locator alone, before any bytes are read; printSound
// then parses wave data or decodes MP3, and both end in printPcm, while printClip opens a
// CVideoClip with its sound off. Results go to out and reasons for failure to stderr, so a failed
// call may already have printed its "file:" line.
void printPcm(const PcmFormat& format, long long frames, std::FILE* out)
{
    const double seconds = format.samplesPerSecond > 0 ? double(frames) / format.samplesPerSecond : 0.0;
    std::fprintf(out, "channels: %u\nsample rate: %u Hz\nbits per sample: %u\nsample frames: %lld\nlength: %.3f s\n",
                 format.channels, format.samplesPerSecond, format.bitsPerSample, frames, seconds);
}

bool printSound(const char* locator, const char* password, std::FILE* out)
{
    MediaSource source = readSound(locator, password);
    if (!source.found()) {
        std::fprintf(stderr, "torbelle-media: cannot find sound %s: %s\n", locator, whyNotFound(locator, password).c_str());
        return false;
    }
    // The name decides the decoder, not the content: whatever does not end in .mp3 is parsed as
    // wave data.
    if (endsWithNoCase(locator, ".mp3")) {
        CMp3Decoder decoder;
        // The bytes are moved into the decoder, so source is spent from here on.
        if (!decoder.open(std::move(source.bytes))) {
            std::fprintf(stderr, "torbelle-media: %s: %s\n", locator, decoder.error());
            return false;
        }
        std::fprintf(out, "kind: MP3 sound\n");
        printPcm(decoder.format(), decoder.countSampleFrames(), out);
        return true;
    }
    WavInfo info;
    const WavError error = parseWav(source.bytes.data(), source.bytes.size(), info);
    if (error != WavError::None) {
        std::fprintf(stderr, "torbelle-media: %s: %s\n", locator, describeWavError(error));
        return false;
    }
    std::fprintf(out, "kind: wave sound\ndata bytes: %zu\n", info.dataLength);
    // A sample frame is one blockAlign of data: 88200 bytes at 4 bytes each make 22050 frames, and
    // an incomplete block at the end is not counted. A blockAlign of zero gives 0 frames instead
    // of a division by zero.
    const long long frames = info.format.blockAlign > 0 ? static_cast<long long>(info.dataLength / info.format.blockAlign) : 0;
    printPcm(info.format, frames, out);
    return true;
}

// The sound track of an AVI as the clip would play it.
const char* aviSoundOf(const char* locator, const char* password)
{
    // Reads the clip's bytes again, apart from the CVideoClip in printClip, and looks only at the
    // stream's codec id; no sound is decoded. Data that does not open and a clip without a sound
    // stream both come out as "none".
    MediaSource found = readVideo(locator, password, true);
    auto source = std::make_unique<ClipSource>();
    source->openMemory(std::move(found.bytes));
    AvInput input;
    if (!input.open(std::move(source)))
        return "none";
    const int stream = input.findStream(AVMEDIA_TYPE_AUDIO);
    if (stream < 0)
        return "none";
    switch (input.context()->streams[stream]->codecpar->codec_id) {
    case AV_CODEC_ID_PCM_U8: return "PCM, 8 bits";
    case AV_CODEC_ID_PCM_S16LE: return "PCM, 16 bits";
    case AV_CODEC_ID_MP3: return "MP3";
    default: return "not playable (neither PCM nor MP3)";
    }
}

bool printClip(const char* locator, const char* password, std::FILE* out)
{
    CVideoClip clip;
    clip.setAudioEnabled(false);
    if (!clip.Open(locator, true, password)) {
        reportUnopened("clip", locator, password);
        return false;
    }
    std::fprintf(out, "kind: %s\nframe size: %d x %d\nframe pitch: %d bytes\n",
                 clip.getKind() == CVideoClip::Kind::Mpeg ? "MPEG video stream (32-bit frames, top row first)"
                                                         : "AVI clip (24-bit frames, bottom row first)",
                 clip.getWidth(), clip.getHeight(), clip.FramePitch());
    // An AVI clip is asked for its frame count and need not be decoded further. For an MPEG stream
    // the count is found by stepping through to the end, which takes longer the longer the clip
    // is.
    if (clip.getKind() == CVideoClip::Kind::Avi) {
        std::fprintf(out, "frames: %d\nsound: %s\n", clip.getFrameCount(), aviSoundOf(locator, password));
        return true;
    }
    // Starts at 1 for the picture already there before the first Step.
    int frames = 1;
    while (!clip.isFinished()) {
        clip.Step();
        // The comparison adds 1 or 0, so a step that leaves no picture is not counted.
        frames += clip.FramePixels() != nullptr;
    }
    // The length follows from the count and a fixed rate: 75 frames give 3.00 s.
    std::fprintf(out, "frames: %d\nlength at 25 frames per second: %.2f s\n", frames, frames / 25.0);
    return true;
}

} // namespace

bool printMediaInfo(const char* locator, const char* password, std::FILE* out)
{
    std::fprintf(out, "file: %s\n", locator);
    // Any other kind is refused here, before the locator is looked up.
    switch (MediaKindOf(locator)) {
    case MediaKind::Audio:
        return printSound(locator, password, out);
    case MediaKind::Video:
        return printClip(locator, password, out);
    default:
        std::fprintf(stderr, "torbelle-media: %s is neither a sound (.wav, .mp3) nor a clip (.mpg, .mpeg, .m1v, .m2v, .avi)\n", locator);
        return false;
    }
}
