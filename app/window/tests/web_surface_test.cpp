/*
 * Runs isSoftwareOpenGLRenderer over a table of renderer strings and compares each answer with the
 * expected flag.
 */
#include "window/web_surface.h"

#include <QString>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

TEST(WebSurface, KnowsTheRenderersThatDrawOnTheProcessor)
{
    // The AMD row contains "LLVM" and still expects false, so a match on that word alone would
    // fail here.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSoftwareOpenGLRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

}  // namespace
}  // namespace agendo::ui
