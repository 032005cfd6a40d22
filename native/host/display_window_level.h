#pragma once

#include <string_view>

namespace tarvo::host::display_window_level {

/// The customer-display and screen-identification windows.
[[nodiscard]] bool is_display_window_label(std::string_view label);

/// The level and collection behaviour a borderless display window gets: one above the status
/// windows (25), on every workspace (bit 0), stationary (bit 4), out of the window cycle (bit 6),
/// allowed beside full-screen windows (bit 8). On Linux they become keep-above, sticky, and
/// skipped by the task bar and the pager.
inline constexpr int kDisplayWindowLevel = 26;
inline constexpr unsigned kDisplayWindowBehaviour = 0x151;
inline constexpr unsigned kJoinAllSpaces = 1U << 0;
inline constexpr unsigned kIgnoresCycle = 1U << 6;
inline constexpr int kStatusWindowLevel = 25;

/// Whether a window that just became ready is raised: a display label and no title bar.
[[nodiscard]] bool should_raise(std::string_view label, bool decorated);

}  // namespace tarvo::host::display_window_level
