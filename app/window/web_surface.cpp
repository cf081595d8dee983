#include "window/web_surface.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRegularExpression>

namespace agendo::ui {
namespace {

// The renderer Qt Quick was asked for, read the way Qt Quick itself reads it before it starts.
QString requestedQuickBackend()
{
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty()) backend = qEnvironmentVariable("QMLSCENE_DEVICE");
    if (backend.isEmpty()) backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    return backend;
}

// GL_RENDERER of the context every web view shares; empty when there is none to ask.
QString sharedOpenGLRenderer()
{
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) return {};
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER));
    QString renderer = QString::fromLatin1(name ? name : "");
    shared->doneCurrent();
    return renderer;
}

}  // namespace

bool isSoftwareOpenGLRenderer(QStringView renderer)
{
    static const QRegularExpression processorOnly(QStringLiteral(R"(\b(llvmpipe|softpipe|swrast)\b|software rasterizer)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return processorOnly.match(renderer).hasMatch();
}

void chooseQuickRenderer()
{
    if (!requestedQuickBackend().isEmpty()) return;
    if (isSoftwareOpenGLRenderer(sharedOpenGLRenderer())) QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
}

bool quickRendersInSoftware()
{
    const QString backend = requestedQuickBackend();
    return backend == u"software" || backend == u"softwarecontext";
}

}  // namespace agendo::ui
