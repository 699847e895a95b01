// Saved stage pictures in OpenGL framebuffer objects, and the partial present of the window's
// back buffer through GLX_MESA_copy_sub_buffer.
#include "graphics/CStageBuffers.h"

#include "log/ErrorLog.h"

// Both macros have to come before the GL headers, which only then declare the framebuffer and
// sub-buffer functions called directly below.
#define GL_GLEXT_PROTOTYPES 1
#define GLX_GLXEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstring>

namespace {

bool hasCopySubBuffer()
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || glXGetCurrentDrawable() == 0)
        return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    return extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer");
}

} // namespace

// Needs a current GLX context. Buffers from an earlier call are freed first, so a new size can be
// set by calling it again. Only the stage slots are made here; the check slots wait for
// createCheckSlots().
bool CStageBuffers::create(int width, int height)
{
    destroy();
    if (!hasCopySubBuffer() || width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_ready = makeSlots(0, kStageSlots);
    return m_ready;
}

bool CStageBuffers::createCheckSlots()
{
    // A non-zero first check framebuffer means the slots exist, so repeated calls make nothing
    // new.
    return m_ready && (m_framebuffers[kCheckTemporary] != 0 || makeSlots(kCheckTemporary, kSlotCount - kCheckTemporary));
}

bool CStageBuffers::makeSlots(int first, int count)
{
    glGenFramebuffers(count, &m_framebuffers[first]);
    glGenRenderbuffers(count, &m_colours[first]);
    bool complete = true;
    for (int i = first; i < first + count; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_colours[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colours[i]);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        logError("GEng", "Stage buffers are incomplete; every frame is drawn whole");
        // Frees every slot, not just this range, and clears m_ready: if the check slots fail, the
        // stage slots go too.
        destroy();
    }
    return complete;
}

void CStageBuffers::destroy()
{
    for (int i = 0; i < kSlotCount; ++i)
        if (m_framebuffers[i] != 0) {
            glDeleteFramebuffers(1, &m_framebuffers[i]);
            glDeleteRenderbuffers(1, &m_colours[i]);
        }
    // Zero marks an unmade slot, so a second destroy() deletes nothing twice.
    m_framebuffers.fill(0);
    m_colours.fill(0);
    m_ready = false;
}

void CStageBuffers::save(int slot, const IntRect& rect)
{
    copy(0, m_framebuffers[slot], rect);
}

void CStageBuffers::save(int slot, const DamageRegion& damage)
{
    if (damage.isEmpty())
        return;
    // The scissor test also clips blits, so a rectangle left by scissor() would cut the copy. It
    // stays off afterwards; a caller still drawing clipped must call scissor() again.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffers[slot]);
    for (int i = 0; i < damage.count(); ++i)
        blit(damage[i]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CStageBuffers::restore(int slot, const IntRect& rect)
{
    copy(m_framebuffers[slot], 0, rect);
}

void CStageBuffers::readBack(std::vector<std::uint32_t>& pixels) const
{
    // Rows arrive bottom-up, as GL stores them, so the first pixel is the window's bottom-left
    // one.
    pixels.resize(static_cast<std::size_t>(m_width) * m_height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;   // the window may keep no alpha
}

// Framebuffer 0 is the window's back buffer, bound again for drawing and reading afterwards.
void CStageBuffers::copy(unsigned from, unsigned to, const IntRect& rect)
{
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    blit(rect);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void CStageBuffers::blit(const IntRect& rect)
{
    // Rectangles count y from the top, GL from the bottom. With height 600, top 100 and bottom 150
    // become y1 = 500 and y0 = 450. Source and target corners match, so pixels keep their place
    // and scale.
    const GLint x0 = rect.left, y0 = m_height - rect.bottom, x1 = rect.right, y1 = m_height - rect.top;
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void CStageBuffers::scissor(const IntRect& rect)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, m_height - rect.bottom, rect.width(), rect.height());
}

void CStageBuffers::endScissor()
{
    glDisable(GL_SCISSOR_TEST);
}

// Copies just this rectangle from back to front buffer. Unlike a swap, it leaves the back buffer's
// contents intact, so the next frame can redraw only what changed.
void CStageBuffers::present(const IntRect& rect)
{
    glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), rect.left, m_height - rect.bottom,
                         rect.width(), rect.height());
}
