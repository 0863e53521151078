/*
 * Keeps the framebuffers a frame is drawn into and turns them into one readable texture. Ensure
 * comes first and rebuilds them only when the size or sample count changes; Bind then directs
 * drawing to the multisampled pair or straight to the texture, and Resolve brings the result into
 * the texture. Without multisampling the two framebuffers are one and Resolve copies nothing.
 */
#include "engine/render/gl/RenderTarget.h"

#include "engine/base/Log.h"
#include "engine/render/gl/ShaderPrograms.h"

#include <algorithm>
#include <string>

namespace eng {

// Deleting the name 0 is ignored by GL, so a partly built target can be released too. The zeroed
// names and size make the next Ensure build anew.
void RenderTarget::Release() {
    if (!HasCurrentGlContext()) return;
    const GLuint framebuffers[] = {m_msFramebuffer, m_framebuffer};
    const GLuint renderbuffers[] = {m_msColor, m_msDepth, m_depthBuffer};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteTextures(1, &m_colorTexture);
    m_msFramebuffer = m_msColor = m_msDepth = m_framebuffer = m_colorTexture = m_depthBuffer = 0;
    m_width = m_height = 0;
}

// A size out of range returns before anything is released, so the previous target stays as it was.
// A failed build leaves no target at all.
bool RenderTarget::Ensure(int w, int h, int wantSamples) {
    GLint maxSize = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (w < 1 || h < 1 || w > maxSize || h > maxSize) {
        Log::Error("Renderer: cannot render a " + std::to_string(w) + " x " + std::to_string(h) +
                   " picture (sizes from 1 to " + std::to_string(maxSize) + ")");
        return false;
    }
    const int clamped = std::clamp(wantSamples, 0, int(maxSamples));
    // One sample is the same as none. With a driver limit of 4, a wish for 8 gives 4, and a wish
    // for 1 gives 0.
    const int samples = clamped > 1 ? clamped : 0;
    // Compares the clamped count, so asking for more samples than the driver has does not rebuild
    // the target every frame.
    if (w == m_width && h == m_height && samples == m_samples && m_framebuffer) return true;
    Release();

    glGenTextures(1, &m_colorTexture);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    // With multisampling, depth is tested in the multisampled framebuffer, and the texture's
    // framebuffer only receives the resolved colour.
    if (!samples) {
        glGenRenderbuffers(1, &m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples && complete) {
        glGenRenderbuffers(1, &m_msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
        // The same format and size as the texture, which a multisample resolve needs.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_SRGB8_ALPHA8, w, h);
        glGenRenderbuffers(1, &m_msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &m_msFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_msFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msDepth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("Renderer: the " + std::to_string(w) + " x " + std::to_string(h) +
                   " framebuffer is incomplete on this driver");
        Release();
        return false;
    }
    // Set only on success, so the size never describes a target that failed to build.
    m_width = w;
    m_height = h;
    m_samples = samples;
    return true;
}

// The viewport is set along with the framebuffer, since GL does not adjust it to the size of what
// is bound.
void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_samples ? m_msFramebuffer : m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

void RenderTarget::Resolve() const {
    if (m_samples) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        // Averages the samples of each pixel. Both rectangles are the same size, because a
        // multisampled source cannot be scaled.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Either way the default framebuffer is bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace eng
