#include "platform/UrlOpener.h"
#include "platform/fake/FakeUrlOpener.h"

#include <gtest/gtest.h>

using vontel::platform::FakeUrlOpener;

TEST(UrlOpenerTest, HandsOnOnlyAbsoluteWebAddresses) {
    struct Case {
        const char* address;
        bool opens;
    };
    const std::vector<Case> cases{
        {"https://example.com/changelog", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FakeUrlOpener opener;
        EXPECT_EQ(opener.open(QUrl(QString::fromLatin1(c.address))), c.opens);
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
    }
}
