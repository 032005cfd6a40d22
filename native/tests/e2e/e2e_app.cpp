// The application exactly as `tarvo` runs it, with the driver script added to its pages and
// their console sent to standard output. Given a service origin, the pages reach the service
// there instead of the development address the interface is built with, so a test's stand-in
// runs on a free port beside a till of the developer's own.
#include <fstream>
#include <iterator>
#include <string>

#include "app.h"

namespace {

constexpr const char* kBuiltServiceOrigin = "http://localhost:3333";

// Rewrites the built service address in every request and event stream of the page, before
// any script of the page runs.
std::string service_redirect_script(const std::string& origin) {
    return std::string(R"JS((() => {
  const from = ")JS") + kBuiltServiceOrigin + R"JS(", to = ")JS" + origin + R"JS(";
  const moved = (url) => (typeof url === 'string' && url.startsWith(from) ? to + url.slice(from.length) : url);
  const fetchBuilt = window.fetch.bind(window);
  window.fetch = (input, init) => fetchBuilt(input instanceof Request ? new Request(moved(input.url), input) : moved(String(input)), init);
  const EventSourceBuilt = window.EventSource;
  window.EventSource = class extends EventSourceBuilt {
    constructor(url, options) { super(moved(String(url)), options); }
  };
})();)JS";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    std::ifstream in(argv[1]);
    const std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (driver.empty()) return 2;
    tarvo::host::RunOptions options{.extra_document_start_scripts = {driver}, .extra_connect_sources = {}, .console_to_stdout = true};
    if (argc == 3) {
        const std::string origin = argv[2];
        options.extra_document_start_scripts.insert(options.extra_document_start_scripts.begin(), service_redirect_script(origin));
        options.extra_connect_sources.push_back(origin);
    }
    tarvo::run(options);
    return 0;
}
