#pragma once

#include <string>

#include "support/service.h"

namespace tarvo::testing {

/// A CUPS scheduler of the test's own: configuration, spool and socket in a temporary folder.
/// While it lives, CUPS_SERVER points this process (and the tools it starts) at it.
class PrivateCups {
  public:
    PrivateCups();
    ~PrivateCups();

    /// A raw queue to `device` (e.g. socket://127.0.0.1:9100), accepting jobs unless disabled.
    void add_queue(const std::string& name, const std::string& device, bool enabled = true);

  private:
    TempDir dir_{"tarvo-cups"};
    ServiceProcess cupsd_;
};

}  // namespace tarvo::testing
