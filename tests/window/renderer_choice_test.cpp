/*
 * Checks two linked decisions: whether an OpenGL renderer string names a rasteriser that runs on
 * the processor, and whether the window should draw with an accelerated or a software renderer.
 * The second weighs the video driver, the user's own setting and the renderer string. Both are
 * tested on plain strings, so no display is needed.
 */
#include "platform/window/renderer_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"

namespace window {
namespace {

struct RasteriserCase {
    const char* name;
    const char* gl_renderer;
    bool software;
};

class GlRenderer : public testing::TestWithParam<RasteriserCase> {};

// The telling name may stand anywhere in the string and in any case, as in "zink (llvmpipe ...)"
// or "LLVMPIPE". An empty or blank string counts as software too.
TEST_P(GlRenderer, IsSoftwareOnlyWhereItRunsOnTheProcessor) {
    const auto& c = GetParam();
    EXPECT_EQ(is_software_rasteriser(c.gl_renderer), c.software) << c.gl_renderer;
}

// The strings as the drivers report them.
INSTANTIATE_TEST_SUITE_P(
    Renderers, GlRenderer,
    testing::Values(
        RasteriserCase{"mesa_llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        RasteriserCase{"mesa_softpipe", "softpipe", true},
        RasteriserCase{"mesa_classic_swrast", "Software Rasterizer", true},
        RasteriserCase{"zink_over_llvmpipe", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        RasteriserCase{"zink_over_lavapipe", "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits))",
                       true},
        RasteriserCase{"swiftshader", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))", true},
        RasteriserCase{"wsl_without_a_gpu", "D3D12 (Microsoft Basic Render Driver)", true},
        RasteriserCase{"upper_case", "LLVMPIPE", true}, RasteriserCase{"nothing_known", "", true},
        RasteriserCase{"blank", "  ", true},
        // LLVM compiles shaders for real GPUs too.
        RasteriserCase{"radeon_with_llvm",
                       "AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)",
                       false},
        RasteriserCase{"intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        RasteriserCase{"nvidia", "NVIDIA GeForce RTX 3080/PCIe/SSE2", false},
        RasteriserCase{"wsl_with_a_gpu", "D3D12 (NVIDIA GeForce RTX 3080)", false},
        // A virtual machine's GPU that the host's carries.
        RasteriserCase{"virgl", "virgl (Mesa Intel(R) UHD Graphics 620 (KBL GT2))", false}),
    CaseName{});

struct KindCase {
    const char* name;
    const char* video_driver;
    // Null when the user has set nothing; an empty setting must act the same.
    const char* user_render_driver;
    // Empty when there was no answer about OpenGL. On x11 that means software, while wayland and
    // kmsdrm are accelerated without one.
    std::optional<std::string> x11_gl_renderer;
    RendererKind kind;
};

class Renderer : public testing::TestWithParam<KindCase> {};

// The user's setting comes first: "opengl" gives accelerated even over llvmpipe, and "software",
// in capitals or not, wins over a real GPU. Only without a setting does the renderer string decide
// on x11.
TEST_P(Renderer, IsAcceleratedForARealGpuOrWhereTheDisplayPacesIt) {
    const auto& c = GetParam();
    EXPECT_EQ(renderer_kind(c.video_driver, c.user_render_driver, c.x11_gl_renderer), c.kind);
}

// Both strings contain "LLVM 15.0.6", so a check for LLVM alone could not tell the GPU from the
// software rasteriser.
constexpr const char* RADEON = "AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49)";
constexpr const char* LLVMPIPE = "llvmpipe (LLVM 15.0.6, 256 bits)";

INSTANTIATE_TEST_SUITE_P(
    Choices, Renderer,
    testing::Values(
        KindCase{"x11_real_gpu", "x11", nullptr, RADEON, RendererKind::accelerated},
        KindCase{"x11_software_opengl", "x11", nullptr, LLVMPIPE, RendererKind::software},
        KindCase{"x11_no_answer", "x11", nullptr, std::nullopt, RendererKind::software},
        KindCase{"x11_user_names_opengl", "x11", "opengl", LLVMPIPE, RendererKind::accelerated},
        KindCase{"x11_user_names_software", "x11", "software", RADEON, RendererKind::software},
        KindCase{"user_names_software_in_capitals", "x11", "SOFTWARE", RADEON,
                 RendererKind::software},
        KindCase{"x11_user_setting_empty", "x11", "", RADEON, RendererKind::accelerated},
        KindCase{"wayland", "wayland", nullptr, std::nullopt, RendererKind::accelerated},
        KindCase{"wayland_user_names_software", "wayland", "software", std::nullopt,
                 RendererKind::software},
        KindCase{"kmsdrm", "kmsdrm", nullptr, std::nullopt, RendererKind::accelerated}),
    CaseName{});

}  // namespace
}  // namespace window
