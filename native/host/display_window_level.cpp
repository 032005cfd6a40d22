/*
 * Decides from a window's label and decoration whether it is raised as a display window.
 */
#include "host/display_window_level.h"

namespace tarvo::host::display_window_level {

bool is_display_window_label(std::string_view label) {
    // The prefix alone is 9 characters, so "identify-" with nothing after it counts too.
    return label == "customer-display" || (label.size() >= 9 && label.starts_with("identify-"));
}

bool should_raise(std::string_view label, bool decorated) {
    return is_display_window_label(label) && !decorated;
}

}  // namespace tarvo::host::display_window_level
