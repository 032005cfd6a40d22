#pragma once

#include <string_view>

namespace tarvo::host {

/// The media type the asset protocol answers for a path, chosen by its extension.
[[nodiscard]] std::string_view content_type_for(std::string_view path) noexcept;

}  // namespace tarvo::host
