// Clips: the feature entries, the win and repeat clips, and the Torbelle ring board.
#include "tools/mediakit/Clips.h"

#include "tools/mediakit/Kit.h"
#include "tools/mediakit/Sounds.h"
#include "tools/mediakit/Symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Palette;

// Draws the kit's clips frame by frame with cairo and pipes the raw pictures to ffmpeg, which
// encodes them as AVI files. makeClips() holds the table of clips, each with a frame count, a
// drawing function that is given the frame number, and perhaps a sound; encode() runs one of them.
// Title cards turn the frame number into a time from 0 to 1, while on the board clip the frame
// number itself says which segment is lit. The pipe carries the pictures, so a sound reaches
// ffmpeg through a temporary WAV file.
constexpr int kClipWidth = 1024, kClipHeight = 768, kClipRate = 25;

// One ring board segment: its video frame, value (-1 arrow, -2 end) and screen centre.
struct Segment {
    int frame, value, x, y;
};

// Each ring must be listed in order around the board, since drawRing() takes a segment's edges
// from its neighbours in the list. Values are in pence. The frames are 56 to 79 here, 80 to 91 in
// the next ring, 92 to 99 in the inner one and 100 for the centre, so no two segments light
// together.
constexpr std::array<Segment, 24> kRing0{{
    {77, -2, 410, 46},   {78, 100, 469, 62},  {79, -1, 529, 95},   {56, 100, 574, 155}, {57, 800, 604, 207},
    {58, 100, 621, 267}, {59, -2, 616, 334},  {60, 100, 605, 394}, {61, 900, 574, 449}, {62, 1000, 522, 493},
    {63, 100, 467, 527}, {64, 600, 405, 542}, {65, 100, 340, 538}, {66, 400, 279, 526}, {67, -1, 216, 498},
    {68, 800, 180, 460}, {69, 100, 148, 393}, {70, 100, 129, 336}, {71, -2, 123, 276}, {72, 500, 146, 203},
    {73, 300, 176, 143}, {74, 200, 221, 105}, {75, -1, 280, 59},   {76, 100, 344, 40},
}};
constexpr std::array<Segment, 12> kRing1{{
    {91, -1, 428, 129}, {80, 500, 485, 176}, {81, 100, 537, 257}, {82, -2, 532, 332},
    {83, 1500, 485, 404}, {84, 2000, 422, 447}, {85, -1, 331, 464}, {86, 200, 265, 414},
    {87, -2, 216, 339}, {88, 100, 217, 256}, {89, 1000, 261, 174}, {90, 100, 338, 133},
}};
constexpr std::array<Segment, 8> kRing2{{
    {92, 1000, 411, 212}, {93, 1500, 456, 256}, {94, -2, 458, 327}, {95, 4000, 407, 379},
    {96, 2500, 339, 376}, {97, 1000, 296, 334}, {98, 5000, 287, 267}, {99, -1, 344, 206},
}};
constexpr Segment kCentre{100, 7000, 378, 294};
constexpr double kBoardX = 378, kBoardY = 294;
// Inner and outer radius of each ring in pixels, from the outside in; one ring's inner radius is
// the next one's outer.
constexpr double kRingRadii[4][2] = {{212, 290}, {128, 212}, {48, 128}, {0, 48}};
// Frames 0 to 100: the last one lights the centre, and those before 56 light nothing.
constexpr int kBoardFrames = 101;

// Whole pounds, so 1500 gives 15. drawRing() draws arrows itself and does not send -1 here.
std::string segmentText(int value)
{
    if (value == -2)
        return "END";
    return "\xC2\xA3" + std::to_string(value / 100);
}

// An arrow segment's arrow, centred on (x, y) and pointing at the board's centre: play moves
// one ring in.
void drawInwardArrow(cairo_t* cr, double x, double y, double size, Rgb fill, Rgb outline)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Turns the x axis towards the board's centre, so the shape below is drawn once, pointing
    // right.
    cairo_rotate(cr, std::atan2(kBoardY - y, kBoardX - x));
    cairo_move_to(cr, size * 0.6, 0);   // the tip, towards the centre
    cairo_line_to(cr, -size * 0.45, -size * 0.5);
    cairo_line_to(cr, -size * 0.2, 0);
    cairo_line_to(cr, -size * 0.45, size * 0.5);
    cairo_close_path(cr);
    setColour(cr, outline);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline goes first and keeps the path; the fill then covers the inner half of the line.
    cairo_stroke_preserve(cr);
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws each segment as a wedge reaching halfway to its neighbours on both sides, so uneven
// spacing of the centres leaves no holes in the ring.
void drawRing(cairo_t* cr, const Segment* segments, std::size_t count, int ring, int litFrame)
{
    std::vector<double> angles;
    for (std::size_t i = 0; i < count; ++i)
        angles.push_back(std::atan2(segments[i].y - kBoardY, segments[i].x - kBoardX));
    for (std::size_t i = 0; i < count; ++i) {
        const double a = angles[i];
        auto halfway = [&](double other) {
            // Brings the difference into -pi to pi, the short way round. From 3.0 to -3.0 it is
            // -6.0, which becomes 0.28, and the edge lands at 3.14 instead of at 0 on the far
            // side.
            double d = other - a;
            while (d > M_PI) d -= 2 * M_PI;
            while (d < -M_PI) d += 2 * M_PI;
            return a + d / 2;
        };
        // Adding count before subtracting 1 keeps the unsigned index from wrapping at segment 0,
        // whose neighbour is the last one.
        const double from = halfway(angles[(i + count - 1) % count]), to = halfway(angles[(i + 1) % count]);
        // cairo_arc() runs towards growing angles, so the smaller edge must come first.
        double start = std::min(from, to), end = std::max(from, to);
        if (end - start > M_PI) std::swap(start, end), end += 2 * M_PI;
        const bool lit = segments[i].frame == litFrame;
        // With a current point left over, cairo_arc() would draw a line from it to the start of
        // the arc.
        cairo_new_path(cr);
        // Out along the outer arc and back along the inner one. The 3 pixels and 0.01 radians
        // leave a gap between wedges.
        cairo_arc(cr, kBoardX, kBoardY, kRingRadii[ring][1] - 3, start + 0.01, end - 0.01);
        cairo_arc_negative(cr, kBoardX, kBoardY, kRingRadii[ring][0] + 3, end - 0.01, start + 0.01);
        cairo_close_path(cr);
        const int value = segments[i].value;
        // Plain segments take their colour from odd or even position; every ring has an even
        // count, so the alternation also holds where its end meets its start.
        const Rgb base = value == -1 ? kBlue : value == -2 ? Rgb{0.3, 0.3, 0.34} : (i % 2 ? kDeepRed : Rgb{0.4, 0.0, 0.3});
        setColour(cr, lit ? kGold : base, lit ? 1.0 : 0.9);
        cairo_fill_preserve(cr);
        setColour(cr, lit ? kCream : kDarkGold);
        cairo_set_line_width(cr, lit ? 4 : 2);
        cairo_stroke(cr);
        const double size = ring == 0 ? 22 : 26;
        const Rgb ink = lit ? kDeepRed : kCream, edge = lit ? kCream : kBlack;
        if (value == -1)
            drawInwardArrow(cr, segments[i].x, segments[i].y, size * 1.4, ink, edge);
        else
            drawLabel(cr, segmentText(value), segments[i].x, segments[i].y, size, ink, edge, 1.5);
    }
}

struct BoardTitle {
    const char* text;
    double y, size;
    Rgb ink, edge;
    double outline;
};
// 140 either side of 840 spans x 700 to 980; on the left the outer ring ends at 378 + 290 = 668.
constexpr double kBoardTitleX = 840, kBoardTitleWidth = 280;   // clear of x 980, where the glass's frame begins
constexpr std::array<BoardTitle, 3> kBoardTitles{{
    { "TORBELLE",    230, 58, kGold,  kDeepRed, 3 },
    { "BONUS",       295, 50, kGold,  kDeepRed, 3 },
    { "PRESS START", 370, 30, kCream, kBlack,   2 },
}};

// intro runs from just above 0 to 1 and grows, turns and brightens the board into place. It must
// not be 0: a zero scale cannot be inverted and puts the cairo context into an error state.
void drawBoard(cairo_t* cr, int litFrame, double intro)
{
    setColour(cr, kNight);
    cairo_paint(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(kBoardX, kBoardY, 10, kBoardX, kBoardY, 360);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.6, 0.1, 0.2, 0.8 * intro);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_save(cr);
    // Cairo applies the last transform first: the board's centre moves to the origin, is turned
    // and scaled there, and moves back, so the centre stays put on the screen.
    cairo_translate(cr, kBoardX, kBoardY);
    cairo_scale(cr, intro, intro);
    cairo_rotate(cr, (1 - intro) * M_PI);
    cairo_translate(cr, -kBoardX, -kBoardY);
    drawRing(cr, kRing0.data(), kRing0.size(), 0, litFrame);
    drawRing(cr, kRing1.data(), kRing1.size(), 1, litFrame);
    drawRing(cr, kRing2.data(), kRing2.size(), 2, litFrame);
    cairo_arc(cr, kBoardX, kBoardY, kRingRadii[3][1] - 3, 0, 2 * M_PI);
    setColour(cr, litFrame == kCentre.frame ? kGold : kRed);
    cairo_fill(cr);
    drawLabel(cr, segmentText(kCentre.value), kCentre.x, kCentre.y, 24, litFrame == kCentre.frame ? kDeepRed : kGold,
              kBlack, 1.5);
    // Ends the intro's transform, so the titles stand still and at full size while the board turns
    // in.
    cairo_restore(cr);
    // The titles fill the space between the board's outer ring and the top glass's frame.
    for (const auto& [text, y, size, ink, edge, outline] : kBoardTitles)
        drawLabel(cr, text, kBoardTitleX, y, fittedSize(cr, text, size, kBoardTitleWidth), ink, edge, outline);
}

// A title card clip: text zooming in over rays, for the feature entries and the win clips.
void drawTitleCard(cairo_t* cr, const std::string& title, const std::string& subtitle, Rgb colour, double t)
{
    setColour(cr, kNight);
    cairo_paint(cr);
    drawRays(cr, 512, 384, 24, t * 1.5, M_PI / 24, colour, 0.35);
    // Grows from 0.2 to full size at t = 0.5, the moment after which the subtitle appears.
    const double zoom = std::min(1.0, 0.2 + t * 1.6);
    cairo_save(cr);
    cairo_translate(cr, 512, 340);
    cairo_scale(cr, zoom, zoom);
    // Drawn at the origin, which the translation put at (512, 340), so the zoom spreads from the
    // title's middle. A width of 960 leaves 32 pixels free on each side.
    drawLabel(cr, title, 0, 0, fittedSize(cr, title, 110, 960), kGold, kDeepRed, 6);
    cairo_restore(cr);
    if (t > 0.5)
        drawLabel(cr, subtitle, 512, 500, 44, kCream, kBlack, 3);
    // The pound sign and the 1 are separate literals because a hex escape takes every hex digit
    // that follows. Each coin is one radian ahead of the one before.
    for (int i = 0; i < 5; ++i)
        drawCoin(cr, "\xC2\xA3" "1", 150 + i * 180, 650, 40, std::cos(t * 8 + i), true);
}

struct Clip {
    std::string member;
    int frames;
    std::function<void(cairo_t*, int)> draw;
    Samples sound;     // empty: a silent clip
};

// The sound track as long as the pictures at least: the encoder stops at the shorter stream, so
// a shorter sound would cut the clip's last frames.
Samples soundFor(const Clip& clip)
{
    Samples sound = clip.sound;
    // Multiplied before dividing, so no part of a second is lost: 50 frames at 25 a second give
    // two seconds of samples.
    const std::size_t pictureSamples = static_cast<std::size_t>(clip.frames) * kSoundRate / kClipRate;
    if (sound.size() < pictureSamples)
        sound.resize(pictureSamples, 0.0f);
    return sound;
}

bool encode(Kit& kit, const std::string& ffmpeg, const Clip& clip)
{
    // The process id keeps two runs on the same folder apart. saveBytes() below is given the same
    // name without the folder, and the two must stay alike.
    const std::string soundPath = kit.folder() + "/.clip-sound-" + std::to_string(::getpid()) + ".wav";
    // Raw video has no header, so pixel format, size and rate must be stated before the input they
    // describe. Cairo's 32-bit pixels lie in memory as B, G, R, A on a little-endian machine.
    std::string command = "'" + ffmpeg + "' -loglevel error -y -f rawvideo -pix_fmt bgra -s " +
                          std::to_string(kClipWidth) + "x" + std::to_string(kClipHeight) + " -r " +
                          std::to_string(kClipRate) + " -i -";
    if (!clip.sound.empty()) {
        if (!kit.saveBytes(".clip-sound-" + std::to_string(::getpid()) + ".wav", wavBytes(soundFor(clip))))
            return false;
        // A longer sound is cut to the pictures by -shortest; soundFor() takes care of the
        // opposite case.
        command += " -i '" + soundPath + "' -c:a pcm_s16le -shortest";
    }
    command += " -c:v mpeg4 -q:v 4 -pix_fmt yuv420p -f avi '" + kit.pathOf(clip.member) + "'";
    std::FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) {
        kit.fail("cannot run " + ffmpeg);
        return false;
    }
    // One canvas serves all the frames; the drawing functions paint the whole background first, so
    // nothing of the frame before shows through.
    Canvas frame(kClipWidth, kClipHeight);
    bool written = true;
    for (int i = 0; i < clip.frames && written; ++i) {
        cairo_save(frame.cr());
        clip.draw(frame.cr(), i);
        cairo_restore(frame.cr());
        // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
        cairo_surface_flush(frame.surface());
        if (i == clip.frames / 2)
            kit.keepThumbnail(clip.member, frame);
        const unsigned char* data = cairo_image_surface_get_data(frame.surface());
        // ffmpeg expects rows without padding. At 1024 pixels of 4 bytes the stride is 4096,
        // exactly one row; another width has to keep that true.
        const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(frame.surface())) * kClipHeight;
        written = std::fwrite(data, 1, bytes, pipe) == bytes;
    }
    // Closing the pipe tells ffmpeg that the pictures have ended and waits for it to finish; only
    // then may its sound file go. For a silent clip there is no such file, and remove() does not
    // mind.
    const int status = ::pclose(pipe);
    std::filesystem::remove(soundPath);
    if (!written || status != 0) {
        kit.fail("ffmpeg could not encode " + clip.member);
        return false;
    }
    return true;
}

Samples jingle(int seed, double seconds)
{
    return musicLoop(seed, seconds);
}

// "You have won" plays under "Sound#YouHaveWon", a fanfare in C major: its jingle is in C too.
constexpr int kYouHaveWonKey = -9;   // semitones from A4: C4

} // namespace

void makeClips(Kit& kit, const std::string& ffmpeg)
{
    // The lambda copies the texts, as it outlives this call. frames must equal the clip's own
    // count, so that t runs from 0 to just under 1: 49 / 50 = 0.98 on the last frame.
    auto card = [](std::string title, std::string subtitle, Rgb colour, int frames) {
        return [=](cairo_t* cr, int i) { drawTitleCard(cr, title, subtitle, colour, static_cast<double>(i) / frames); };
    };
    // The sounds last as long as their pictures: 2 seconds for 50 frames, 1.6 for 40. The board's
    // intro takes 25 frames and reaches 1.0 at frame 24.
    const Clip clips[] = {
        {"EnterGame_CashGrab.avi", 50, card("DODE VUDU", "PICK YOUR PRIZE", Rgb{0.6, 0.1, 0.7}, 50), jingle(0, 2)},
        {"EnterGame_LootShoot.avi", 50, card("ROVI DIRAZ", "TAKE IT OR LEAVE IT", kBlue, 50), jingle(1, 2)},
        {"EnterGame_Torbelle.avi", 50, card("TORBELLE", "THE TOP FEATURE", kRed, 50), jingle(2, 2)},
        {"You have won.avi", 50, card("YOU HAVE WON", "", kGold, 50), musicLoop(1, 2, kYouHaveWonKey)},
        {"bonus repeat.avi", 40, card("REPEAT!", "THE FEATURE PLAYS AGAIN", kGreen, 40), jingle(0, 1.6)},
        {"Torbelle_Game.avi", kBoardFrames,
         [](cairo_t* cr, int i) { drawBoard(cr, i, i < 25 ? (i + 1) / 25.0 : 1.0); }, {}},
    };
    // The result of encode() is not looked at, so one clip that fails does not keep the others
    // from being made.
    for (const Clip& clip : clips)
        encode(kit, ffmpeg, clip);
}
