#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"

namespace testsupport {

// Compares a screenshot with the reference PNG tests/fixtures/screenshots/<name>: the
// sizes must agree and at most 0.5 % of the pixels may differ by more than 16 in a
// channel (anti-aliasing may move a little between library versions). With the
// environment variable LIRVANE_UPDATE_SCREENSHOTS set, the reference is rewritten first;
// look at every rewritten reference before committing it.
::testing::AssertionResult matchesScreenshot(const graphics::Image& shot, const std::string& name);

}  // namespace testsupport
