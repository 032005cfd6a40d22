#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tarvo::host {

/// What is kept of a window between runs: size, position, maximised, visible, decorated and
/// full-screen. Sizes and positions are logical pixels of the normal (not maximised) frame.
struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const WindowState&) const = default;
};

/// The saved states of windows, one file per application. Only the window `main` is kept.
class WindowStateStore {
public:
    static constexpr std::string_view kFileName = ".window-state.json";

    explicit WindowStateStore(std::filesystem::path folder) : file_(std::move(folder) / kFileName) {}

    [[nodiscard]] static bool keeps(std::string_view label) { return label == "main"; }

    /// Nothing when the window is not kept, no record exists or the file is unreadable.
    [[nodiscard]] std::optional<WindowState> load(std::string_view label) const;
    /// Writes through a temporary file, so a crash never leaves half a record. False on failure
    /// or for a window that is not kept.
    bool save(std::string_view label, const WindowState& state) const;

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace tarvo::host
