/*
 * Tests the pure helpers that read a request before any route acts on it: query parameters, client
 * ids, host names, headers and key comparison. They need no server or socket, so edge cases can be
 * listed directly as input and result. Parameters and headers come back as an optional, which
 * keeps "absent or unusable" apart from "present but empty".
 */
#include <gtest/gtest.h>

#include "lan_display/http.h"

namespace {

using namespace tarvo::lan;

TEST(LanHttp, QueryParamTakesTheFirstNamedPieceRaw) {
    EXPECT_EQ(query_param("k=abc&c=tab", "k"), "abc");
    EXPECT_EQ(query_param("k=abc&c=tab", "c"), "tab");
    // Percent escapes are not decoded, so callers compare the bytes just as they were sent.
    EXPECT_EQ(query_param("k=a%20b", "k"), "a%20b");
    EXPECT_EQ(query_param("k=1&k=2", "k"), "1");
    // A piece without `=` doesn't count as the parameter, so the search goes on to the next one;
    // `k=` does count and gives an empty value.
    EXPECT_EQ(query_param("k&k=2", "k"), "2");
    EXPECT_EQ(query_param("k=", "k"), "");
    // Splits at the first `=`, so values ending in base64 padding stay whole.
    EXPECT_EQ(query_param("k=a=b", "k"), "a=b");
    EXPECT_EQ(query_param("kk=1&x=2", "k"), std::nullopt);
    EXPECT_EQ(query_param("", "k"), std::nullopt);
    EXPECT_EQ(query_param("k", "k"), std::nullopt);
}

TEST(LanHttp, ClientIdRule) {
    EXPECT_TRUE(is_valid_client_id("tab-1_A"));
    EXPECT_TRUE(is_valid_client_id(std::string(64, 'a')));
    EXPECT_FALSE(is_valid_client_id(std::string(65, 'a')));
    EXPECT_FALSE(is_valid_client_id(""));
    EXPECT_FALSE(is_valid_client_id("tab 1"));
    EXPECT_FALSE(is_valid_client_id("tab.1"));
    EXPECT_FALSE(is_valid_client_id("t\xc3\xa9"));
}

TEST(LanHttp, HostRule) {
    // Address literals and `localhost` pass, the latter in any letter case, with an optional port
    // from 0 to 65535.
    for (const char* accepted : {"127.0.0.1", "192.168.1.20:47815", "[::1]", "[fe80::1]:8080",
                                 "localhost", "LocalHost:1", "10.0.0.1:65535", "10.0.0.1:0"}) {
        EXPECT_TRUE(is_allowed_host(accepted)) << accepted;
    }
    // A colon must be followed by digits alone, and IPv6 needs its brackets, which in turn may
    // hold nothing but an address.
    for (const char* refused : {"example.com", "till.local:47815", "127.0.0.1:123456",
                                "127.0.0.1:", "127.0.0.1:+80", "127.0.0.1:65536", "[::1", "[::1]x",
                                "::1", "[localhost]", "256.1.1.1", "", "localhost.", "1.2.3"}) {
        EXPECT_FALSE(is_allowed_host(refused)) << refused;
    }
}

TEST(LanHttp, HeaderCountsOnlyWhenPresentOnceAndReadable) {
    // Names match without regard to case, so `X-A` and `x-a` are one header sent twice. It then
    // reads as absent, rather than one of the two values being picked.
    RequestHead head{.method = "GET",
                     .target = "/",
                     .headers = {{"Host", "127.0.0.1"},
                                 {"X-A", "1"},
                                 {"x-a", "2"},
                                 {"X-B", "caf\xc3\xa9"},
                                 {"X-C", "a b\tc"}}};
    EXPECT_EQ(readable_header(head, "host"), "127.0.0.1");
    EXPECT_EQ(readable_header(head, "x-a"), std::nullopt);
    // Bytes outside ASCII make a value unreadable, while the tab in the next case is allowed.
    EXPECT_EQ(readable_header(head, "x-b"), std::nullopt);
    EXPECT_EQ(readable_header(head, "x-c"), "a b\tc");
    EXPECT_EQ(readable_header(head, "x-d"), std::nullopt);
}

TEST(LanHttp, ConstantTimeComparison) {
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "abcd"));
    EXPECT_TRUE(constant_time_equal("", ""));
}

}  // namespace
