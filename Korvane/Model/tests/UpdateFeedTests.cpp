/*
 * Tests the version comparison, feed decoding and link checking that the update checker relies on,
 * each as a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <optional>
#include <string>

#include "Korvane/Model/UpdateFeed.hpp"
#include "Korvane/Model/VersionNumber.hpp"

namespace korvane {
namespace {

// Versions compare part by part as signed 64-bit numbers, with any unreadable part read as 0.
TEST(VersionNumber, ComparesPartByPartWithMissingAndUnreadablePartsAsZero) {
  struct Case {
    const char* candidate;
    const char* installed;
    bool newer;
  };
  // The cases also show that empty parts are passed over: "1..2" beats "1.1", and ".5" beats "4",
  // as 1.2 and 5 would.
  const Case cases[] = {
      {"1.10", "1.2", true},
      {"1.2", "1.10", false},
      {"1.2.1", "1.2", true},
      {"1.2.0", "1.2", false},
      {"1.2", "1.2.0", false},
      {"1.2", "1.2", false},
      {"2.0", "1.99.99", true},
      {"1", "0", true},
      {"0.0.1", "0", true},
      {"2b", "0", false},  // an unreadable part is 0
      {"1", "2b", true},
      {"0-beta", "0", false},
      {"0", "-1", true},  // a signed part keeps its sign
      {"-1", "0", false},
      {"+2", "1", true},
      {"+-2", "0", false},  // one sign only
      {"1 ", "0", false},   // nothing but digits after the sign
      {"1..2", "1.1", true},
      {".5", "4", true},
      {"1.", "1.0", false},
      {"", "0", false},
      {"99999999999999999999", "1", false},  // beyond 64 bits counts as 0
      {"9223372036854775807", "9223372036854775806", true},
      {"-9223372036854775808", "-9223372036854775807", false},
      {"-9223372036854775807", "-9223372036854775808", true},
  };
  // isVersion answers whether the first version is newer than the second.
  for (const auto& c : cases) {
    EXPECT_EQ(isVersion(c.candidate, c.installed), c.newer) << c.candidate << " against " << c.installed;
  }
}

// Decoding needs a JSON object with string values for version, download and page; other keys are
// ignored, and wrong types, nulls, truncation and trailing text all give none.
TEST(UpdateFeed, DecodesOnlyAnObjectWithAllThreeStrings) {
  const UpdateFeed expected{.version = "1.3", .download = "/d/k.tar.gz", .page = "https://example.org/n"};
  struct Case {
    const char* name;
    const char* json;
    std::optional<UpdateFeed> feed;
  };
  const Case cases[] = {
      {"complete", R"({"version":"1.3","download":"/d/k.tar.gz","page":"https://example.org/n"})", expected},
      {"other keys ignored",
       R"({"notes":[1,2],"version":"1.3","download":"/d/k.tar.gz","page":"https://example.org/n","size":3})",
       expected},
      {"without page", R"({"version":"1.3","download":"/d/k.tar.gz"})", std::nullopt},
      {"without version", R"({"download":"/d/k.tar.gz","page":"/n"})", std::nullopt},
      {"number version", R"({"version":1.3,"download":"/d/k.tar.gz","page":"/n"})", std::nullopt},
      {"null page", R"({"version":"1.3","download":"/d/k.tar.gz","page":null})", std::nullopt},
      {"array", R"([{"version":"1.3","download":"/d","page":"/n"}])", std::nullopt},
      {"string", R"("1.3")", std::nullopt},
      {"truncated", R"({"version":"1.3","download":"/d/k.tar.gz","page":"/n")", std::nullopt},
      {"trailing garbage", R"({"version":"1.3","download":"/d","page":"/n"} x)", std::nullopt},
      {"not JSON", "<html>Not here</html>", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateFeed::decode(QByteArrayView(c.json)), c.feed) << c.name;
  }
}

// Relative links resolve against the feed; absolute ones must keep its scheme and host, though the
// port may differ.
TEST(TrustedFeedLink, AcceptsOnlyTheFeedsSchemeAndHost) {
  const QUrl feed("https://updates.example.org/software/korvane/latest.json");
  struct Case {
    const char* link;
    const char* accepted;  // nullptr: not opened
  };
  // Rejected cases include a protocol-relative link to another host, user info placed before
  // another host, a host that only begins with the feed's name, and schemes other than https.
  const Case cases[] = {
      {"/downloads/korvane.tar.gz", "https://updates.example.org/downloads/korvane.tar.gz"},
      {"notes.html#new", "https://updates.example.org/software/korvane/notes.html#new"},
      {"https://updates.example.org/a?b=c", "https://updates.example.org/a?b=c"},
      {"https://updates.example.org:8443/a", "https://updates.example.org:8443/a"},
      {"https://other.example.org/a", nullptr},
      {"http://updates.example.org/a", nullptr},
      {"//other.example.org/a", nullptr},
      {"https://updates.example.org@other.example.org/a", nullptr},
      {"https://updates.example.org.other.example/a", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"https://exa mple.org/a", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto link = trustedFeedLink(feed, QString::fromUtf8(c.link));
    if (c.accepted == nullptr) {
      EXPECT_FALSE(link.has_value()) << c.link << " gave " << link->toString().toStdString();
    } else {
      ASSERT_TRUE(link.has_value()) << c.link;
      EXPECT_EQ(*link, QUrl(c.accepted)) << c.link;
    }
  }
}

}  // namespace
}  // namespace korvane
