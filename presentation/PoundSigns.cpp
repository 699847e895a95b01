// The pound-sign shower of the gamble: signs cross the top screen from left to right at random
// heights, larger, faster and more opaque the higher the gamble rung.
#include "presentation/PoundSigns.h"

#include "engine/CEngine.h"
#include "graphics/CNode2D.h"
#include "graphics/CNodeAnimation.h"
#include "media/CMediaLibrary.h"
#include "presentation/PresentationContext.h"
#include "presentation/SceneLookup.h"

#include <algorithm>

namespace {

constexpr const char* kSignName = "PoundSignAnimation";
constexpr int kSpreadPasses = 63;            // frames played at once when the shower starts
constexpr std::uint32_t kSignTint = 0xFF008000;
constexpr float kScreenWidth = 1024.0f;
constexpr int kTopY = 195, kHeightRange = 330;

// The sign's on value lives in its spare integer field.
int& onValue(CNode2D& sign) { return sign.m_soundIndex; }

/// One crossing: size, opacity and speed from the rung, a random height, then hidden.
void startPass(CNode2D& sign)
{
    const float s = static_cast<float>(presentationContext().flags->gambleRung) / 7.5f + 1.0f;
    const float r = randomReal(std::max(s * 0.35f, 0.0f));
    const float v = r + s * 0.05f;
    sign.m_tint = kSignTint;
    sign.m_scaleX = sign.m_scaleY = v;
    sign.m_opacity = v * 1.75f;
    const float y = static_cast<float>(kTopY + static_cast<int>(random(kHeightRange)));
    const float seconds = static_cast<float>(static_cast<int>(1.0f / v));
    const Vec3 from{0.0f, y, 0.0f}, to{kScreenWidth, y, 0.0f};
    sign.RemoveAnimation();   // the last pass's, all ended
    CNodeAnimation* move = CreateAnimation(kAnimMove, &from, &to, seconds, true, false, false, 1);
    move->m_from = move->m_to = nullptr;   // the path is built; the vectors were this call's own
    sign.AddAnimation(move);
    sign.AddAnimation(CreateAnimation(kAnimHide));
    sign.m_visible = true;
}

} // namespace

void setPoundSigns(bool on)
{
    const int count = CMediaLibrary::get().CountOf(kSignName);
    for (int i = 0; i < count; ++i) {
        CNode2D* sign = findImage(kSignName, i);
        if (sign == nullptr)
            continue;
        onValue(*sign) = on ? 1 : 0;
        sign->m_visible = false;
        sign->RemoveAnimation();
        sign->m_frameFunction = poundSignFrame;
        if (on)
            for (int pass = 0; pass < kSpreadPasses; ++pass)
                poundSignFrame(sign);
    }
}

bool poundSignFrame(CNode2D* sign)
{
    if (onValue(*sign) != 1)
        return true;
    // The keep flag: the sign keeps this function for its next pass.
    if (sign->m_visible) {
        PlayAnimations(sign, -1, -1, 1);
        return true;
    }
    if (random(16) == 0)
        startPass(*sign);
    return true;
}
