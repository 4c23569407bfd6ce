// Formats ImageMagick cannot write, made byte by byte.
#include <gtest/gtest.h>
