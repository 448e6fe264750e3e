/*
 * Checks how a page's query string becomes program options: named options are taken, empty queries
 * leave defaults, percent escapes are decoded, and refused options or bad values give an error.
 */
#include "app/page_query.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PageQuery, TakesTheCommandLinesOptionsByName) {
    app::ParseResult r = app::ParseQuery("?seed=5&autoplay=1&skill=perfect&log-level=info");
    ASSERT_EQ(r.error, "");
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(r.options.seed.has_value());
    EXPECT_EQ(*r.options.seed, 5u);
    EXPECT_EQ(r.options.autoplay, 1);
    EXPECT_EQ(r.options.skill, "perfect");
    EXPECT_EQ(r.options.logLevel, "info");
    EXPECT_FALSE(r.options.headless);
}

TEST(PageQuery, AnEmptyQueryIsThePlainGame) {
    // Covers no text at all, a lone question mark and empty pairs between ampersands.
    for (const char* q : {"", "?", "?&&"}) {
        app::ParseResult r = app::ParseQuery(q);
        EXPECT_EQ(r.error, "") << q;
        EXPECT_EQ(r.options.autoplay, 0) << q;
        EXPECT_FALSE(r.options.seed.has_value()) << q;
    }
}

TEST(PageQuery, WordsAreUrlDecoded) {
    // Here %72 is "r" and %37 is "7"; the query also does without the leading question mark.
    app::ParseResult r = app::ParseQuery("skill=%72andom&seed=%37");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.skill, "random");
    EXPECT_EQ(*r.options.seed, 7u);
}

TEST(PageQuery, RefusesWhatThePageCannotDoAndBadValues) {
    struct Case {
        const char* query;
        const char* inError;
    };
    const Case cases[] = {
        {"?save-dir=/etc", "save-dir"},  // the page's saves live in the browser
        {"?headless=1", "headless"},     // a page always draws
        {"?screenshot=/tmp/x.png", "screenshot"},
        {"?seed=abc", "seed"},  // the command line's own checks hold
        {"?autoplay=-1", "autoplay"},
        {"?%2D%2Dseed=5", "--seed"},  // dashes do not smuggle an option in
    };
    for (const Case& c : cases) {
        app::ParseResult r = app::ParseQuery(c.query);
        EXPECT_NE(r.error, "") << c.query;
        // The message must name the option, so a refusal for an unrelated reason fails the test.
        EXPECT_NE(r.error.find(c.inError), std::string::npos) << c.query << ": " << r.error;
    }
}

}  // namespace
