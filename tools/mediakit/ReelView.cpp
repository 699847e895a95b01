// The game's view of its reels, worked out as its 3D engine projects them: a left-handed camera
// looking at its target, the field of view vertical, the 1024 x 1536 screen's aspect.
#include "tools/mediakit/ReelView.h"

#include <algorithm>
#include <cmath>

namespace {

// As the game places them.
constexpr double kScale = 0.19;
constexpr double kBaseTilt = -6.0;
constexpr double kReelX[3] = {-1.6, 0.0, 1.6};
constexpr double kReelY = -3.35, kReelZ = 0.5;
constexpr double kCameraY = -26.6, kCameraZ = -32.0;   // camera x 0, looking at the origin
constexpr double kFieldOfView = 0.27;
constexpr double kScreenWidth = 1024, kScreenHeight = 1536;

// The kit's choices.
constexpr double kWindowTop = 846, kWindowBottom = 1316;
constexpr double kWinLineY = 1106;
constexpr double kReelGap = 0.02;            // world units left between neighbouring reels
constexpr double kEdgeMargin = 4;            // pixels of reel kept under the glass at the outer edges
constexpr double kDividerWidth = 10;

struct Point {
    double x, y;
};

double radians(double degrees) { return degrees * M_PI / 180.0; }

/// Screen point of a world point.
Point project(double x, double y, double z)
{
    // Camera axes: forward towards the origin, right = up x forward, up = forward x right.
    const double fy = -kCameraY, fz = -kCameraZ, length = std::hypot(fy, fz);
    const double forwardY = fy / length, forwardZ = fz / length;
    const double upY = forwardZ, upZ = -forwardY;   // right is +x
    const double dy = y - kCameraY, dz = z - kCameraZ;
    const double camX = x, camY = dy * upY + dz * upZ, camZ = dy * forwardY + dz * forwardZ;
    const double h = 1.0 / std::tan(kFieldOfView / 2), w = h / (kScreenWidth / kScreenHeight);
    return {(w * camX / camZ + 1) / 2 * kScreenWidth, (1 - h * camY / camZ) / 2 * kScreenHeight};
}

/// The screen point of the reel surface at world angle (degrees; 0 faces -z, positive upwards)
/// and at x along the axis of reel r (model units from its centre).
Point onReel(int r, double alongModel, double angleDegrees)
{
    const double radius = ReelModel::kRadius * kScale, a = radians(angleDegrees);
    return project(kReelX[r] + alongModel * kScale, kReelY + radius * std::sin(a), kReelZ - radius * std::cos(a));
}

/// The world angle whose surface point on reel 2's axis shows at screen row y (the rows the
/// window spans face the camera, where a higher angle shows higher).
double angleAtRow(double y)
{
    double low = -90, high = 30;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (onReel(1, 0, mid).y > y ? low : high) = mid;
    }
    return (low + high) / 2;
}

ReelWindow computeWindow()
{
    ReelWindow window{};
    window.top = kWindowTop;
    window.bottom = kWindowBottom;
    window.winLine = kWinLineY;
    window.dividerWidth = kDividerWidth;
    // The outer edges draw in towards the middle where the reel turns away from the camera.
    double left = 0, right = kScreenWidth;
    for (double y = kWindowTop; y <= kWindowBottom; y += 2) {
        const double angle = angleAtRow(y);
        left = std::max(left, onReel(0, -ReelModel::halfWidth(), angle).x);
        right = std::min(right, onReel(2, ReelModel::halfWidth(), angle).x);
    }
    window.left = std::ceil(left + kEdgeMargin);
    window.right = std::floor(right - kEdgeMargin);
    const double lineAngle = angleAtRow(kWinLineY);
    for (int i = 0; i < 2; ++i) {
        const double seam = (kReelX[i] + kReelX[i + 1]) / 2;
        window.dividers[i] = project(seam, kReelY + ReelModel::kRadius * kScale * std::sin(radians(lineAngle)),
                                     kReelZ - ReelModel::kRadius * kScale * std::cos(radians(lineAngle))).x;
    }
    return window;
}

} // namespace

namespace ReelModel {

double halfFaceChord() { return kRadius * std::sin(radians(kStopDegrees / 2)); }

double halfWidth() { return ((kReelX[1] - kReelX[0]) - kReelGap) / 2 / kScale; }

double firstFaceDegrees()
{
    // Stop 0 rests at the line angle kBaseTilt; its face centre then shows on the win line.
    return angleAtRow(kWinLineY) - kBaseTilt;
}

} // namespace ReelModel

const ReelWindow& reelWindow()
{
    static const ReelWindow window = computeWindow();
    return window;
}
