#pragma once

#include <string_view>

#include "host/asset_table.h"

// Written by the build (tools/gen_context) from app.conf.json, the deployment settings and dist/.
namespace tarvo::context {

[[nodiscard]] const host::EmbeddedAssets& embedded_assets();

/// The configuration with its deployment settings filled in, as JSON text.
[[nodiscard]] std::string_view embedded_config();

}  // namespace tarvo::context
