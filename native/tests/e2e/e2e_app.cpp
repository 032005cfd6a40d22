// The application exactly as `tarvo` runs it, with the driver script added to its pages and
// their console sent to standard output.
#include <fstream>
#include <iterator>

#include "app.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1]);
    const std::string driver((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (driver.empty()) return 2;
    tarvo::run({.extra_document_start_scripts = {driver}, .console_to_stdout = true});
    return 0;
}
