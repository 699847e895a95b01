// Helpers of the graphics tests: a device in a small window, pictures written as files, pixels.
#pragma once

#include "graphics/CVideoDevice.h"
#include "graphics/CX11Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gfxtest {

inline constexpr std::uint32_t kClear = 0xFF4B4BFF;   // the device's default clear colour

/// A folder under the build tree for this test's pictures and screenshots.
std::filesystem::path outputFolder();

/// Writes an uncompressed 32-bit TGA (pixels ARGB, top row first).
void writeTga(const std::filesystem::path& path, int width, int height, const std::vector<std::uint32_t>& argb);
/// Writes a 24-bit BMP (alpha ignored).
void writeBmp(const std::filesystem::path& path, int width, int height, const std::vector<std::uint32_t>& argb);
/// A picture of one colour.
std::vector<std::uint32_t> solid(int width, int height, std::uint32_t argb);
/// An opaque picture (0xFF102030) with a see-through window (0x00000000) at hole.
std::vector<std::uint32_t> pictureWithHole(int width, int height, IntRect hole);

/// Opens the device on OpenGL in a borderless window of width x height at (0, 0); skips the
/// test when no X display is open.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// One BeginFrame/RenderFrame pair and the frame read back.
    void renderFrame();
    std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    void screenshot(const std::string& name);

    int m_deviceWidth = 256, m_deviceHeight = 256;
    std::vector<std::uint32_t> m_pixels;
    int m_width = 0, m_height = 0;
};

/// Channel difference at most tolerance on each of red, green and blue.
::testing::AssertionResult colourNear(std::uint32_t got, std::uint32_t want, int tolerance = 2);

} // namespace gfxtest
