/*
 * Checks which addresses is_openable_url accepts, then that open_url returns false for refused
 * ones and writes the refusal to the log.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"

namespace {

TEST(OpenUrlTest, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme matches in either case but needs something after it, and a space or line break
    // behind a good host still refuses the address.
    const Case cases[] = {
        {"https://example.org/news", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"", false},
        {"example.org", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_openable_url(c.url), c.ok) << c.url;
    }
    LogCapture log;
    EXPECT_FALSE(open_url("file:///etc/passwd"));
    EXPECT_TRUE(log.contains_substring("link refused"));
    // A refused link cannot start a second log line.
    EXPECT_FALSE(open_url("https://example.org/\n0\terror\tforged"));
    // The newline and both tabs each become '?', so the whole address stays one log entry.
    EXPECT_TRUE(log.contains_substring("https://example.org/?0?error?forged"));
}

}  // namespace
