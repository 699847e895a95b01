// Helpers of the graphics tests.
#include "GraphicsTestSupport.h"

#include "engine/CClock.h"
#include "engine/CEngine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace gfxtest {

// Supplies the graphics tests with input pictures and a device to draw on. The writers turn ARGB
// pixels into TGA or BMP bytes in a temporary file, which is renamed into place when its owner is
// destroyed. The fixture opens the shared CVideoDevice with the clock in manual mode, reads each
// rendered frame back into a buffer for the tests, and closes the device in TearDown. Frames can
// be rendered only after SetUp has got through, as it creates the device and turns on frame
// capture.
std::filesystem::path outputFolder()
{
    const std::filesystem::path folder = std::filesystem::path(TORBELLE_BINARY_DIR) / "graphics-test-output";
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {

// Tests running in parallel write the same input pictures: each writes its own copy and renames
// it into place, so no test ever reads a half-written file.
class PictureFile {
public:
    explicit PictureFile(const std::filesystem::path& path)
        : m_path(path), m_temporary(path.string() + ".tmp" + std::to_string(::getpid())), m_out(m_temporary, std::ios::binary) {}
    ~PictureFile()
    {
        // Closing first flushes the buffered bytes, so the final name never stands for a file
        // still being written.
        m_out.close();
        std::filesystem::rename(m_temporary, m_path);
    }
    std::ofstream& stream() { return m_out; }

private:
    std::filesystem::path m_path;
    // Has to stay declared before m_out, which opens this path: members are initialised in
    // declaration order. The process id in the name keeps parallel test processes apart.
    std::filesystem::path m_temporary;
    std::ofstream m_out;
};

} // namespace

void writeTga(const std::filesystem::path& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    PictureFile file(path);
    std::ofstream& out = file.stream();
    // Type 2 is uncompressed true colour. Sizes are stored low byte first in 16 bits, so a width
    // of 256 becomes 0, 1.
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
                                      static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8),
                                      32, 0x28};   // 8 alpha bits, top-left origin
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (std::uint32_t p : argb) {
        // Blue goes first: opaque red, 0xFFFF0000, is written as 00 00 FF FF.
        const unsigned char bgra[4] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                       static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 24)};
        out.write(reinterpret_cast<const char*>(bgra), 4);
    }
}

void writeBmp(const std::filesystem::path& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored in 12.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int dataBytes = rowBytes * height;
    // The pixels start after 14 + 40 header bytes. Zero filling also covers the row padding and
    // the header fields not set below.
    std::vector<unsigned char> file(54 + dataBytes, 0);
    // Writes the low byte first whatever the host's byte order.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<std::uint32_t>(dataBytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A positive height means the bottom row is stored first, so file row 0 takes the last
            // row of argb.
            const std::uint32_t p = argb[static_cast<std::size_t>(height - 1 - y) * width + x];
            unsigned char* d = &file[54 + y * rowBytes + x * 3];
            d[0] = static_cast<unsigned char>(p);
            d[1] = static_cast<unsigned char>(p >> 8);
            d[2] = static_cast<unsigned char>(p >> 16);
        }
    // The temporary PictureFile lives to the end of this statement, so the file has its final name
    // when the function returns.
    PictureFile(path).stream().write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

std::vector<std::uint32_t> solid(int width, int height, std::uint32_t argb)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb);
}

std::vector<std::uint32_t> pictureWithHole(int width, int height, IntRect hole)
{
    std::vector<std::uint32_t> pixels = solid(width, height, 0xFF102030u);
    // Right and bottom are exclusive. Nothing is clipped, so the hole must lie within the picture;
    // an empty hole leaves it wholly opaque.
    for (int y = hole.top; y < hole.bottom; ++y)
        for (int x = hole.left; x < hole.right; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = 0x00000000u;
    return pixels;
}

void DeviceTest::SetUp()
{
    // The skip returns from this function only, so a derived SetUp has to check IsSkipped() before
    // it uses the device. TearDown still runs after a skip.
    if (!CX11Window::isDisplayAvailable())
        GTEST_SKIP() << "No X display (DISPLAY unset or unreachable): run under xvfb-run to draw";
    CEngine::get().setQuit(false);
    CClock::setManual(true);
    CVideoDevice& device = CVideoDevice::get();
    // The size is read here, so a fixture wanting another one must set the members before this
    // SetUp runs.
    const IntRect rect{0, 0, m_deviceWidth, m_deviceHeight};
    device.SetLogicalSize(m_deviceWidth, m_deviceHeight);
    ASSERT_TRUE(device.Create(kDeviceOpenGL, m_deviceWidth, m_deviceHeight, 32, false, 0, false, false, false, &rect));
    device.SetLogicalSize(m_deviceWidth, m_deviceHeight);
    device.m_activeLayer = 1;
    device.setFrameCapture(true);
}

void DeviceTest::TearDown()
{
    CVideoDevice::get().Close();
    CVideoDevice::get().SetLogicalSize(0, 0);
    CClock::setManual(false);
    CEngine::get().setQuit(false);
}

void DeviceTest::renderFrame()
{
    CVideoDevice& device = CVideoDevice::get();
    // A failed assertion leaves only this function: the calling test goes on, and m_pixels may
    // still hold the frame before.
    ASSERT_TRUE(device.BeginFrame());
    ASSERT_TRUE(device.RenderFrame());
    ASSERT_TRUE(device.captureFrame(m_pixels, m_width, m_height));
}

void DeviceTest::screenshot(const std::string& name)
{
    CVideoDevice::get().saveScreenshot((outputFolder() / (name + ".png")).string());
}

::testing::AssertionResult colourNear(std::uint32_t got, std::uint32_t want, int tolerance)
{
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is ignored. With a tolerance of 2, red
    // 0x10 matches 0x12 but not 0x13.
    for (int shift = 0; shift < 24; shift += 8) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(g - w) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "got %06X, want %06X", got & 0xFFFFFF, want & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gfxtest
