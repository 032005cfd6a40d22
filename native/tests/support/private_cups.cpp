/*
 * Runs a separate cupsd out of a temporary folder. The constructor writes both configuration
 * files, points CUPS_SERVER at the private socket, starts the daemon and returns once lpstat
 * reports it running. Queues are then made with the CUPS command-line tools, which find the
 * scheduler through that variable. On destruction the variable goes first, then the daemon, then
 * the folder.
 */
#include "support/private_cups.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tarvo::testing {

namespace {

// `lpstat -r` exits 0 whether or not it reached the scheduler; only its answer tells.
bool scheduler_answers() {
    FILE* out = ::popen("lpstat -r 2>/dev/null", "r");
    if (out == nullptr) {
        return false;
    }
    std::string answer;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        answer += buffer;
    }
    ::pclose(out);
    // The whole text must match, so an empty answer or "scheduler is not running" counts as false.
    return answer == "scheduler is running\n";
}

}  // namespace

PrivateCups::PrivateCups() {
    const std::filesystem::path root = dir_.path();
    for (const char* sub : {"spool", "tmp", "state", "cache", "log"}) {
        std::filesystem::create_directories(root / sub);
    }
    write_file(root / "cups-files.conf",
               "ServerRoot " + root.string() + "\nRequestRoot " + (root / "spool").string() +
                   "\nTempDir " + (root / "tmp").string() + "\nStateDir " +
                   (root / "state").string() + "\nCacheDir " + (root / "cache").string() +
                   "\nAccessLog " + (root / "log/access_log").string() + "\nErrorLog " +
                   (root / "log/error_log").string() + "\nPageLog " +
                   (root / "log/page_log").string() + "\nFileDevice Yes\nSystemGroup root\n");
    // Anyone who can reach the private socket may administer this throw-away scheduler.
    write_file(root / "cupsd.conf", "Listen " + (root / "cups.sock").string() +
                                        "\nLogLevel warn\n<Policy default>\n  <Limit All>\n"
                                        "    Order allow,deny\n    Allow all\n  </Limit>\n"
                                        "</Policy>\n");
    ::setenv("CUPS_SERVER", (root / "cups.sock").c_str(), 1);
    // With -f cupsd stays in the foreground, so the pid held here is the scheduler's own and
    // stopping it reaches the right process.
    cupsd_ = ServiceProcess({"cupsd", "-f", "-c", (root / "cupsd.conf").string(), "-s",
                             (root / "cups-files.conf").string()},
                            "", root / "log/cupsd.out");
    // 200 tries with 25 ms between them give the scheduler about 5 seconds, plus the time lpstat
    // takes.
    for (int i = 0; i < 200; ++i) {
        if (scheduler_answers()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("the private CUPS scheduler did not start");
}

PrivateCups::~PrivateCups() {
    ::unsetenv("CUPS_SERVER");
}

void PrivateCups::add_queue(const std::string& name, const std::string& device, bool enabled) {
    const std::filesystem::path errors = dir_.path() / "log/lpadmin.err";
    // lpadmin's error output goes to a file so that the exception can quote it; each call
    // overwrites the last one's.
    const std::string command = "lpadmin -p '" + name + "' " + (enabled ? "-E " : "") + "-v '" + device +
                                "' -m raw 2>" + errors.string();
    if (std::system(command.c_str()) != 0) {
        std::ifstream in(errors);
        std::ostringstream text;
        text << in.rdbuf();
        throw std::runtime_error("set-up command failed: " + command + ": " + text.str());
    }
    if (!enabled) {
        run_or_throw("cupsdisable '" + name + "'");
    }
}

}  // namespace tarvo::testing
