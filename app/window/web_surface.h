// How the web preview reaches the screen. It draws through Qt Quick: with OpenGL, into a texture
// the window composes; with Quick's software renderer, like any widget. OpenGL emulated by the
// processor (virtual machines, remote desktops, CI) makes the first way cost a copy and upload of
// the whole window on every repaint, a keystroke's too, so there the software renderer is chosen.
#pragma once

#include <QStringView>

namespace agendo::ui {

// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's processor-only renderers.
bool isSoftwareOpenGLRenderer(QStringView renderer);

// Once the application exists and before any window: asks Qt Quick for its software renderer when
// the shared OpenGL context renders on the processor, unless a renderer was asked for already.
void chooseQuickRenderer();

// Whether Qt Quick, and with it the web view, renders in software.
bool quickRendersInSoftware();

}  // namespace agendo::ui
