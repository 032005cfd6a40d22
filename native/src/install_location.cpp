/*
 * Offers to copy an application running from a read-only volume or a translocated path into the
 * install folder, or to open the copy already there. check_install_location drives one pass:
 * decide picks the bundle and the volume to eject, the installed version is compared with the
 * running one, and the user's answer leads to install_copy, open_and_detach or neither. The
 * helpers keep no state between calls and reach the system through InstallPlatform. When the
 * executable path or the volume's mount flags cannot be read, the pass ends without a dialog.
 */
#include "install_location.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "install_location_texts.h"

namespace tarvo::install_location {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProductName = "Tarvo";
constexpr std::string_view kNamePlaceholder = "{app}";

// The match is exact, so a tag must already be cut to its lower-case primary part. The reference
// points into the static table and stays valid after the call.
const LanguageTexts& texts_for(std::string_view language) {
    for (const LanguageTexts& row : kTexts) {
        if (row.language == language) {
            return row;
        }
    }
    return kTexts[1];  // en
}

// The search resumes behind the placeholder in `text`, not in `out`, so a name that itself
// contains "{app}" is not expanded again. "Open {app}" with "Till" gives "Open Till".
std::string with_name(std::string_view text, std::string_view name) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(kNamePlaceholder, at);
        out.append(text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
        if (found == std::string_view::npos) {
            return out;
        }
        out.append(name);
        at = found + kNamePlaceholder.size();
    }
}

DialogTexts dialog(std::string_view title, std::string_view message, std::string_view accept,
                   std::string_view decline, std::string_view name) {
    return {with_name(title, name), with_name(message, name), with_name(accept, name), with_name(decline, name)};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 0x6, so two bytes.
        // A continuation byte such as 0xA9 in lead position matches no pattern and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // The length must fit before the inner loop reads the bytes after the lead.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// A file name can hold arbitrary bytes but ends up in dialog text, so a stem that fails the UTF-8
// check gives way to the product name.
std::string display_name(const fs::path& bundle) {
    const std::string stem = bundle.stem().string();
    return is_valid_utf8(stem) ? stem : std::string(kProductName);
}

// Anything but a digit merely separates numbers: "v1.12-3" gives 1, 12 and 3, and a text without
// digits gives an empty list.
std::vector<std::uint64_t> digit_runs(std::string_view text) {
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        std::uint64_t value = 0;
        const auto [stop, error] = std::from_chars(text.data() + i, text.data() + end, value);
        if (error == std::errc() && stop == text.data() + end) {
            numbers.push_back(value);  // a run too large for 64 bits is skipped
        }
        i = end;
    }
    return numbers;
}

std::string trim(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // `base()` points just past the last non-blank character. An all-blank text is already empty
    // here, and nothing more is erased.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// Where the copy should go, and which volume to eject afterwards; nothing when the running
// copy is where it can update itself.
struct Decision {
    fs::path bundle;
    std::optional<fs::path> volume;
};

std::optional<Decision> decide(InstallPlatform& platform) {
    const std::optional<fs::path> executable = platform.executable_path();
    if (!executable) {
        return std::nullopt;
    }
    const std::optional<fs::path> bundle = bundle_of(*executable);
    if (!bundle) {
        return std::nullopt;
    }
    // A translocated bundle carries no volume, so nothing is ejected for it later.
    if (std::any_of(bundle->begin(), bundle->end(), [](const fs::path& part) { return part == "AppTranslocation"; })) {
        return Decision{*bundle, std::nullopt};
    }
    const fs::path volumes = platform.volume_root();
    // With volumes under /media/ana and the bundle at /media/ana/Stick/Tarvo.app, `rest` stops at
    // "Stick" and the volume becomes /media/ana/Stick. A bundle outside the root leaves `root_end`
    // short of the end.
    auto [root_end, rest] = std::mismatch(volumes.begin(), volumes.end(), bundle->begin(), bundle->end());
    if (root_end != volumes.end() || rest == bundle->end()) {
        return std::nullopt;
    }
    const fs::path volume = volumes / *rest;
    if (platform.is_read_only_mount(volume).value_or(false)) {
        return Decision{*bundle, volume};
    }
    return std::nullopt;
}

void open_and_detach(InstallPlatform& platform, const fs::path& target, const std::optional<fs::path>& volume) {
    // If the other copy does not start, this process keeps running and the volume stays mounted.
    if (!platform.open(target)) {
        return;
    }
    if (volume) {
        platform.detach_in_background(*volume);
    }
    platform.request_exit();
}

// Copies the running bundle to `target` through a staging copy. An installed copy is moved
// aside, not removed, until the staged one has taken its name, so that a failed rename never
// leaves the user without an application.
bool install_copy(InstallPlatform& platform, const fs::path& bundle, const fs::path& target) {
    // Both names are siblings of the target, so the renames stay inside one folder.
    const fs::path staging = target.string() + ".installing";
    const fs::path previous = target.string() + ".previous";
    platform.remove_tree(staging);
    if (!platform.copy_tree(bundle, staging)) {
        platform.remove_tree(staging);
        return false;
    }
    const bool had_previous = platform.exists(target);
    if (had_previous) {
        // A leftover folder of this name would block the rename, since a non-empty directory
        // cannot be replaced.
        platform.remove_tree(previous);
        if (!platform.rename(target, previous)) {
            platform.remove_tree(staging);
            return false;
        }
    }
    if (!platform.rename(staging, target)) {
        if (had_previous) {
            (void)platform.rename(previous, target);
        }
        platform.remove_tree(staging);
        return false;
    }
    if (had_previous) {
        platform.remove_tree(previous);
    }
    return true;
}

}  // namespace

std::string_view pick_language(const std::optional<std::string>& preferred) {
    if (!preferred) {
        return "en";
    }
    // "pt-BR" and "pt_BR" both become "pt"; without a separator the whole text is kept.
    std::string primary = preferred->substr(0, preferred->find_first_of("-_"));
    std::transform(primary.begin(), primary.end(), primary.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Returns the table's own view, because `primary` is destroyed on return.
    return texts_for(primary).language;
}

int compare_versions(std::string_view a, std::string_view b) {
    std::vector<std::uint64_t> left = digit_runs(a);
    std::vector<std::uint64_t> right = digit_runs(b);
    const std::size_t size = std::max(left.size(), right.size());
    left.resize(size, 0);
    right.resize(size, 0);
    // Vectors compare number by number: "1.10" is newer than "1.9" because 10 > 9, and "1.2"
    // equals "1.2.0" after padding.
    return left < right ? -1 : (left == right ? 0 : 1);
}

std::optional<fs::path> bundle_of(const fs::path& executable) {
    for (fs::path candidate = executable; !candidate.empty(); candidate = candidate.parent_path()) {
        if (candidate.extension() == ".app") {
            return candidate;
        }
        // The root is its own parent, so without this stop an absolute path outside a bundle would
        // loop forever.
        if (candidate == candidate.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

void check_install_location(InstallPlatform& platform, std::string_view running_version) {
    const std::optional<Decision> decision = decide(platform);
    if (!decision) {
        return;
    }
    const std::string name = display_name(decision->bundle);
    const LanguageTexts& texts = texts_for(pick_language(platform.preferred_language()));
    const fs::path target = platform.install_root() / decision->bundle.filename();

    if (platform.exists(target)) {
        const std::optional<std::string> installed = platform.installed_version(target);
        // An older copy, or one whose version cannot be read, falls through to the install offer
        // and is replaced if the user accepts.
        if (installed && compare_versions(trim(*installed), running_version) >= 0) {
            if (platform.ask(dialog(texts.installed_title, texts.installed_message, texts.installed_accept,
                                    texts.installed_decline, name))) {
                open_and_detach(platform, target, decision->volume);
            }
            return;
        }
    }
    if (!platform.ask(dialog(texts.install_title, texts.install_message, texts.install_accept,
                             texts.install_decline, name))) {
        return;
    }
    if (install_copy(platform, decision->bundle, target)) {
        open_and_detach(platform, target, decision->volume);
        return;
    }
    if (platform.ask(dialog(texts.failure_title, texts.failure_message, texts.failure_accept,
                            texts.failure_decline, name))) {
        platform.reveal(decision->bundle);
    }
}

}  // namespace tarvo::install_location
