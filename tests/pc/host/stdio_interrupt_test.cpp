// SPDX-License-Identifier: MIT
// SIGINT on the host without a terminal: the Ctrl-C key at the next key check while the program
// writes lines, the end of the program once the screen is taken over or when a second one comes
// before the first was taken; an ignored SIGINT stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pc/host/stdio_host.h"

namespace pc {
namespace {

constexpr uint16_t kCtrlCKey = 0x2E03;

TEST(StdioInterrupt, ASigintIsTheCtrlCKeyOnce) {
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  {
    StdioHost host;
    EXPECT_FALSE(host.NextKey(0));
    ::raise(SIGINT);
    std::optional<KeyStroke> key = host.NextKey(0);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->word, kCtrlCKey);
    EXPECT_FALSE(host.NextKey(0)) << "one SIGINT, one key";
  }
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the host gives SIGINT back as it found it";
}

TEST(StdioInterrupt, AnIgnoredSigintStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGINT, &ignore, &before);
  {
    StdioHost host;
    ::raise(SIGINT);
    EXPECT_FALSE(host.NextKey(0));
  }
  ::sigaction(SIGINT, &before, nullptr);
}

TEST(StdioInterruptDeathTest, ASigintEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    bool taken_over;
    int signals;
  } cases[] = {
      {.what = "a second before the first was taken", .taken_over = false, .signals = 2},
      {.what = "the first once the screen is taken over", .taken_over = true, .signals = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          StdioHost host;
          std::string why;
          if (c.taken_over) host.TakeOver(why);
          for (int i = 0; i < c.signals; ++i) ::raise(SIGINT);
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
  }
}

}  // namespace
}  // namespace pc
