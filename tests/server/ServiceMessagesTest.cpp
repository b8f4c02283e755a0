#include "server/ServiceMessages.h"

#include <gtest/gtest.h>

namespace {

// A blocking route's request moves from the I/O thread to a worker: the
// query must go with it whole, not stay shared with the request left behind.
TEST(ServiceRequestTest, AMovedRequestTakesItsQueryWhole)
{
    ServiceRequest received;
    received.path = "/user/";
    received.query.setQuery(QStringLiteral("command=login&account=a%40b&md5=00ff"));

    ServiceRequest moved(std::move(received));
    EXPECT_TRUE(moved.query.isDetached());
    EXPECT_EQ(moved.path, "/user/");
    EXPECT_EQ(moved.param(QStringLiteral("account")), QStringLiteral("a@b"));

    ServiceRequest assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.query.isDetached());
    EXPECT_EQ(assigned.param(QStringLiteral("md5")), QStringLiteral("00ff"));

    const ServiceRequest copied(assigned);
    EXPECT_EQ(copied.param(QStringLiteral("command")), QStringLiteral("login"));
    EXPECT_EQ(assigned.param(QStringLiteral("command")), QStringLiteral("login"));
}

} // namespace
