// drevik's state records: allocation, deep copy, release.
#include <gtest/gtest.h>

#include "state.h"
#include "tests/secant/variant_support.h"

TEST(SecantState, PlaceholderBuilds) { SUCCEED(); }
