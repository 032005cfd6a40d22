#pragma once

// Helpers of the updater suites: files, Base64 and shell steps that make keys and archives.

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvo::test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

/// Runs a shell step of a fixture (key generation, tar, signing), quietly.
inline void sh(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

/// An installed application folder: an executable that prints its version, and VERSION.
inline void write_application(const std::filesystem::path& folder, const std::string& version) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::ofstream(folder / "tarvo", std::ios::binary) << "#!/bin/sh\necho " << version << "\n";
    fs::permissions(folder / "tarvo", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(folder / "VERSION", std::ios::binary) << version;
}

}  // namespace tarvo::test
