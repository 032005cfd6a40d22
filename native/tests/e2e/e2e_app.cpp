// The application exactly as `tarvo` runs it, with the driver script added to its pages and
// their console sent to standard output; TARVO_E2E_FRAME_SOURCE names an origin of the test's
// own that the pages may frame.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1]);
    const std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (driver.empty()) return 2;
    std::vector<std::string> frame_sources;
    if (const char* source = std::getenv("TARVO_E2E_FRAME_SOURCE")) frame_sources.emplace_back(source);
    tarvo::run({.extra_document_start_scripts = {driver}, .console_to_stdout = true, .extra_frame_sources = frame_sources});
    return 0;
}
