// mediakit: makes every picture, model, sound, clip and font of the game into a folder.
#include "tools/mediakit/Clips.h"
#include "tools/mediakit/Font.h"
#include "tools/mediakit/Kit.h"
#include "tools/mediakit/Models.h"
#include "tools/mediakit/Pictures.h"
#include "tools/mediakit/Sounds.h"
#include "tools/mediakit/Sprites.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Goes to stdout when help is asked for, and to stderr with exit code 2 when parse() refuses the
// command line. The default program and font named here repeat those in Options, so change both
// together.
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
    "  --no-clips                skip the clips (quicker, for reviewing pictures)\n";

// An empty folder asks for a temporary one and an empty contactSheet means no sheet. main() fills
// in the folder before makeKit() sees it.
struct Options {
    std::string folder;
    std::string contactSheet;
    std::string ffmpeg = "ffmpeg";
    // Narrow enough for the glass: "1234.50" fits the credit box at the figures' 40-pixel height.
    std::string font = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
    bool clips = true;
};

// False for an unknown option, a missing value, a second folder, or neither a folder nor a sheet.
// A repeated option overwrites the earlier value.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the value it takes, so the loop does not read it as an argument: in
        // "mediakit out --font my.ttf", i goes from 2 to 3 here.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--contact-sheet") {
            if (!value(options.contactSheet)) return false;
        } else if (arg == "--ffmpeg") {
            if (!value(options.ffmpeg)) return false;
        } else if (arg == "--font") {
            if (!value(options.font)) return false;
        } else if (arg == "--no-clips") {
            options.clips = false;
        } else if (!arg.empty() && arg[0] != '-' && options.folder.empty()) {
            // A second bare word finds the folder already filled and falls through to the refusal
            // below.
            options.folder = arg;
        } else {
            return false;
        }
    }
    return !options.folder.empty() || !options.contactSheet.empty();
}

// Makes the whole kit into options.folder; the number of failures.
int makeKit(const Options& options)
{
    // The steps share this one Kit and none is checked on its own; the failures are counted in it
    // and read at the end.
    Kit kit(options.folder);
    makeGlassPictures(kit);
    makeWinPlanPictures(kit);
    makeButtonPictures(kit);
    makeReelTextures(kit);
    makeTexturePackEntries(kit);
    kit.finishTexturePack();
    makeModels(kit);
    makeSounds(kit);
    makeFont(kit, options.font);
    if (options.clips)
        makeClips(kit, options.ffmpeg);
    // Last, when every step that may add a picture has run.
    if (!options.contactSheet.empty() && !kit.writeContactSheet(options.contactSheet))
        kit.fail("cannot write the contact sheet " + options.contactSheet);
    return kit.failures();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Tested before parse(), which would refuse both words as unknown options.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Noted before the folder is filled in, because it later decides whether the folder is
    // deleted.
    const bool scratch = options.folder.empty();
    if (scratch)
        options.folder = (std::filesystem::temp_directory_path() / ("mediakit-" + std::to_string(::getpid()))).string();
    std::error_code error;
    std::filesystem::create_directories(options.folder, error);
    if (error) {
        std::fprintf(stderr, "mediakit: cannot create %s: %s\n", options.folder.c_str(), error.message().c_str());
        return 1;
    }

    // The Kit lives inside makeKit() and is gone on return. The cleanup below depends on that, as
    // cairo's reset needs every cairo object released first.
    const int failures = makeKit(options);
    // A folder the user named is kept. With the error code passed, a failed removal neither throws
    // nor changes the exit code.
    if (scratch)
        std::filesystem::remove_all(options.folder, error);
    // With every picture gone, drop cairo's and fontconfig's caches, so that a leak checker sees
    // only what the kit itself would leak.
    cairo_debug_reset_static_data();
    // After cairo's reset, since cairo's font caches can still hold fontconfig objects.
    FcFini();
    if (failures > 0) {
        std::fprintf(stderr, "mediakit: %d failures\n", failures);
        return 1;
    }
    return 0;
}
