/*
 * Trims Unicode white space from both ends of a UTF-8 text without allocating. The result is a
 * view into the caller's buffer, so it must not outlive it. The front is decoded forwards one
 * character at a time; the back is found by stepping over continuation bytes, then decoded by the
 * same function.
 */
#include "commands/unicode_space.h"

#include <cstdint>

namespace tarvo::text {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

/// Length of the white-space character that starts at `at`, or 0.
std::size_t space_at(std::string_view s, std::size_t at) {
    // Reads without a bounds check, so `at` must be below the text's size; `continuation` tests
    // the bound before it reads a later byte.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[at + i]); };
    const std::size_t left = s.size() - at;
    const auto continuation = [&](std::size_t i) { return i < left && (byte(i) & 0xC0) == 0x80; };
    char32_t c = 0;
    std::size_t length = 0;
    if (byte(0) < 0x80) {
        c = byte(0);
        length = 1;
    } else if ((byte(0) & 0xE0) == 0xC0 && continuation(1)) {
        c = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        length = 2;
    } else if ((byte(0) & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
        // The lead byte gives 4 bits and the others 6 each: E3 80 80 becomes 0x3000, the
        // ideographic space.
        c = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        length = 3;
    } else {
        return 0;  // no white space is longer than three bytes
    }
    return is_white_space(c) ? length : 0;
}

/// Start of the UTF-8 character that ends just before `end`.
std::size_t last_char_start(std::string_view s, std::size_t end) {
    // `end` must be above 0. The walk stops three bytes back, the longest a white-space character
    // can be.
    std::size_t at = end - 1;
    while (at > 0 && end - at < 3 && (static_cast<std::uint8_t>(s[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_at(text, begin);
        if (length == 0) {
            break;
        }
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t at = last_char_start(text, end);
        // The decoded length must reach exactly to `end`. In the bytes 78 20 80 the step back
        // lands on 20, whose length is 1 where 2 bytes remain, so nothing is cut.
        if (at < begin || space_at(text, at) != end - at) {
            break;
        }
        end = at;
    }
    return text.substr(begin, end - begin);
}

}  // namespace tarvo::text
