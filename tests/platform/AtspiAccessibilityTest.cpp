/*
 * Points the accessibility library at a socket path that does not exist and expects null from
 * focus lookups, repeated on one object and then made on a second.
 */
#include "platform/atspi/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vontel::platform;

TEST(AtspiAccessibility, AnUnreachableAccessibilityBusFindsNothingEveryTime) {
    // The address the accessibility library tries first; nothing listens there.
    QTemporaryDir folder;
    // Set before the first AtspiAccessibility exists, so no lookup can precede it.
    qputenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + folder.filePath(QStringLiteral("no-bus"))).toLocal8Bit());
    AtspiAccessibility accessibility;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(accessibility.focusedElement(std::nullopt), nullptr);
    }
    AtspiAccessibility another;
    EXPECT_EQ(another.focusedElement(4242), nullptr);
}
