#include "server/TextRules.h"

#include <gtest/gtest.h>
