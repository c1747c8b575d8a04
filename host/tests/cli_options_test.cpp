// Filled in by the work on the tool (see the file header once written).
#include <gtest/gtest.h>
