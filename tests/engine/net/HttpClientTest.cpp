/*
 * Checks which addresses HttpClient will fetch, first through the verdict of refuse_reason alone,
 * then through the request object that get returns for a refused address.
 */
#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"

namespace {

TEST(HttpClientTest, OnlyHttpsOrPlainHttpToThisComputerIsFetched) {
    const std::pair<const char*, bool> cases[] = {
        {"https://news.errand-game.example/GameData.json", true},
        {"http://127.0.0.1:8080/GameData.json", true},
        {"HTTP://LOCALHOST/GameData.json", true},
        {"http://[::1]:8080/x", true},
        {"http://127.0.0.1.example/x", false},
        {"http://localhost.example/x", false},
        // Loopback is an address literal or "localhost"; these are names a resolver would be asked for.
        {"http://127.0.0./x", false},
        {"http://127.0.0.1./x", false},
        {"http://127.1.2.3/x", true},
        {"http://[0:0:0:0:0:0:0:1]/x", true},
        {"http://[::2]/x", false},
        {"http://[::ffff:10.0.0.1]/x", false},
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        // An empty reason means allowed, so a false row passes with any non-empty text.
        EXPECT_EQ(HttpClient::refuse_reason(url).empty(), allowed) << url;
    }
}

TEST(HttpClientTest, ARefusedAddressFailsAtOnceWithItsReason) {
    HttpClient http;
    auto r = http.get("http://example.org/x", 100);
    // Nothing waits or polls after get, so the refusal must already be settled when it returns.
    ASSERT_TRUE(r->done());
    EXPECT_FALSE(r->ok());
    EXPECT_NE(r->error().find("only fetched from this computer"), std::string::npos) << r->error();
}

}  // namespace
