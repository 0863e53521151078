#pragma once
// The picture a frame draws into: an sRGB colour texture with depth, and a
// multisampled colour and depth pair in front of it when samples > 1.
#include <epoxy/gl.h>

namespace eng {

class RenderTarget {
public:
    ~RenderTarget() { Release(); }
    // Makes (or keeps) a w x h target; false, with the reason logged, when
    // the size is out of range or the driver cannot make it.
    bool Ensure(int w, int h, int wantSamples);
    // Binds the framebuffer passes draw into.
    void Bind() const;
    // Copies the multisampled picture into the texture.
    void Resolve() const;
    void Release();

    GLuint Framebuffer() const { return m_framebuffer; } // the resolved picture
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width = 0, m_height = 0, m_samples = 0;
    GLuint m_msFramebuffer = 0, m_msColor = 0, m_msDepth = 0;
    GLuint m_framebuffer = 0, m_colorTexture = 0, m_depthBuffer = 0;
};

} // namespace eng
