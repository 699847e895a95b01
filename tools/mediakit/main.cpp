// mediakit: makes every picture, model, sound, clip and font of the game into a folder.
#include "tools/common/TemporaryFolder.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/mediakit/Clips.h"
#include "tools/mediakit/Font.h"
#include "tools/mediakit/Kit.h"
#include "tools/mediakit/Models.h"
#include "tools/mediakit/Pictures.h"
#include "tools/mediakit/Sounds.h"
#include "tools/mediakit/Sprites.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the whole media build from the command line: main settles the options and the output
// folder, then makeKit passes one Kit through every maker in turn. The Kit gathers the pictures
// and counts failures, so one failed item does not stop the rest. Without an output folder, a
// contact sheet alone is made from a kit in a temporary folder. The exit status is 1 when the
// folder cannot be made or anything failed.
constexpr const char* kUsage =
    "Usage: mediakit OUTDIR [--contact-sheet FILE.png] [--ffmpeg PROGRAM] [--font FILE.ttf] [--no-clips]\n"
    "       mediakit --contact-sheet FILE.png\n"
    "Makes the game's complete media kit into OUTDIR: pictures (TGA and PNG), the texture pack\n"
    "\"Texpack.tid\" with its sheets, the reel models, the sounds (16-bit PCM WAV), the clips\n"
    "(MPEG-4 video in AVI, encoded by ffmpeg) and the glass font \"FLAMENN.TTF\" (family \"FlamencoD\").\n"
    "Everything is drawn or synthesised here; the same inputs give the same files.\n"
    "  --contact-sheet FILE.png  also draw every picture of the kit on one sheet, with its name\n"
    "                            (alone: make the kit in a temporary folder just for the sheet)\n"
    "  --ffmpeg PROGRAM          the ffmpeg program to encode clips with (default: ffmpeg)\n"
    "  --font FILE.ttf           the bold font to rename (default: Liberation Serif Bold)\n"
    "  --no-clips                skip the clips (quicker, for reviewing pictures)\n"
    "  --help                    show this text\n"
    "  --version                 show the program's name and version\n";

struct Options {
    std::string folder;
    // Empty means that no sheet was asked for.
    std::string contactSheet;
    std::string ffmpeg = "ffmpeg";
    // Narrow enough for the glass: "1234.50" fits the credit box at the figures' 40-pixel height.
    std::string font = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
    bool clips = true;
};

// Makes the whole kit into options.folder; the number of failures.
int makeKit(const Options& options)
{
    // Lives only for this call, so its pictures are released before main resets cairo.
    Kit kit(options.folder);
    makeGlassPictures(kit);
    makeWinPlanPictures(kit);
    makeButtonPictures(kit);
    makeReelTextures(kit);
    makeTexturePackEntries(kit);
    // Has to follow makeTexturePackEntries, which supplies the entries to be packed.
    kit.finishTexturePack();
    makeModels(kit);
    makeSounds(kit);
    makeFont(kit, options.font);
    if (options.clips)
        makeClips(kit, options.ffmpeg);
    // Comes after the makers, so that the sheet can show their pictures; a sheet that cannot be
    // written counts as one more failure.
    if (!options.contactSheet.empty() && !kit.writeContactSheet(options.contactSheet))
        kit.fail("cannot write the contact sheet " + options.contactSheet);
    return kit.failures();
}

} // namespace

int main(int argc, char** argv)
{
    ToolCommandLine line("mediakit", kUsage);
    Options options;
    bool noClips = false;
    std::vector<std::string> folders;
    // Options are tied to their variables before parse runs, so the defaults in Options stand for
    // whatever is not given.
    line.value("--contact-sheet", options.contactSheet);
    line.value("--ffmpeg", options.ffmpeg);
    line.value("--font", options.font);
    line.flag("--no-clips", noClips);
    line.words(folders);
    // A status here means the run is already over, and it becomes the exit code.
    if (const std::optional<int> status = line.parse(argc, argv))
        return *status;
    if (folders.size() > 1)
        return line.usageError("more than one OUTDIR given");
    // A missing OUTDIR is accepted only together with --contact-sheet.
    if (folders.empty() && options.contactSheet.empty())
        return line.usageError("no OUTDIR given");
    options.clips = !noClips;
    // Declared at this level so that the folder's owner outlives makeKit, which writes into it.
    std::optional<TemporaryFolder> scratch;   // the kit made just for the sheet
    if (folders.empty())
        scratch.emplace("mediakit");
    options.folder = scratch ? scratch->path() : folders.front();
    std::error_code error;
    // An empty path means there is no folder to create, and it is reported below. The error_code
    // form does not throw, and a folder that already exists is no error.
    if (!options.folder.empty())
        std::filesystem::create_directories(options.folder, error);
    if (options.folder.empty() || error) {
        // A failed create_directories explains itself through error; for an empty path there is
        // only errno to go by.
        std::fprintf(stderr, "mediakit: cannot create %s: %s\n", scratch ? "a temporary folder" : options.folder.c_str(),
                     error ? error.message().c_str() : std::strerror(errno));
        return 1;
    }

    const int failures = makeKit(options);
    // With every picture gone, drop cairo's and fontconfig's caches, so that a leak checker sees
    // only what the kit itself would leak.
    cairo_debug_reset_static_data();
    FcFini();
    // Files that were made stay in OUTDIR even then; the status tells a calling script that the
    // kit is incomplete.
    if (failures > 0) {
        std::fprintf(stderr, "mediakit: %d failures\n", failures);
        return 1;
    }
    return 0;
}
