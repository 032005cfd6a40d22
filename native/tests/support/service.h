#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvo::testing {

/// A fresh folder under /tmp, removed with everything in it.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// A service process started for a test; ends (SIGTERM, then SIGKILL) with the object, and with
/// the test process if that dies first.
class ServiceProcess {
  public:
    ServiceProcess() = default;
    /// Starts `argv` with `input` written to its standard input; output goes to `log`.
    ServiceProcess(const std::vector<std::string>& argv, const std::string& input,
                   const std::filesystem::path& log);
    ServiceProcess(ServiceProcess&& other) noexcept;
    ServiceProcess& operator=(ServiceProcess&& other) noexcept;
    ~ServiceProcess();

    [[nodiscard]] int pid() const { return pid_; }

  private:
    void stop();
    int pid_ = -1;
};

void write_file(const std::filesystem::path& path, const std::string& text);

/// The standard output of a shell command line.
[[nodiscard]] std::string shell_output(const std::string& command_line);

/// Runs a shell command line (test set-up only); throws when it fails.
void run_or_throw(const std::string& command_line);

}  // namespace tarvo::testing
