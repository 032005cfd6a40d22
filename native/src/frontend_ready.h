#pragma once

namespace tarvo::boot {

/// Records that the interface has rendered once; read by the boot watchdog after its wait.
void mark_frontend_ready();
[[nodiscard]] bool frontend_ready();

}  // namespace tarvo::boot
