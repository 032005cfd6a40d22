#pragma once

#include <string_view>

namespace tarvo::text {

/// `text` (UTF-8) without the Unicode white space at its two ends. Invalid sequences are not
/// white space and stay.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace tarvo::text
