// SPDX-License-Identifier: MIT
#include "app/logmodel.h"

#include <gtest/gtest.h>

using namespace tessarom;

// Pieces are joined exactly as given: equal messages run together, no break is added between them,
// and UTF-8 bytes become one character.
TEST(LogModel, AppendsTextAsGivenWithoutLineBreaks)
{
    LogModel log;
    log.AppendLog("hardware connected!\r\n");
    log.AppendLog("illegal parameter");
    log.AppendLog("illegal parameter");
    log.AppendLog(QByteArray("\xe5\xb1\x8f\n"));
    EXPECT_EQ(log.text(),
              QStringLiteral("hardware connected!\r\nillegal parameterillegal parameter屏\n"));
}
