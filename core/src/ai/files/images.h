// Pictures the model can't take as they are, turned into PNG.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace agendo::ai::extract {

// The SVG drawn at most 2048 pixels on its long side and never scaled up more
// than twice; none when it can't be parsed or drawn.
std::optional<std::string> svg_to_png(std::string_view svg);

// The primary picture of a HEIC/HEIF file; none when it can't be decoded or is
// larger than the pixel limit.
std::optional<std::string> heic_to_png(std::string_view heic);

}  // namespace agendo::ai::extract
