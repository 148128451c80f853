#include <gtest/gtest.h>
TEST(Contraction, Placeholder) {}
