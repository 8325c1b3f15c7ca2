/*
 * Checks the closed-form spring against a brute-force numerical integration, then the animated
 * values that run on such springs, then a manual clock for delayed calls. Times are plain seconds
 * chosen by each test, so nothing sleeps and the results don't depend on machine speed. Spring
 * works on displacement, the distance left to the target, while SpringValue and SpringRect take
 * absolute positions. The clock tests move time with advance(), which has run the due calls by the
 * time it returns.
 */
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/motion/SpringValue.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vontel::widgets;

namespace {

struct SpringCase {
    const char* name;
    double response;
    double dampingFraction;
};

// The panel's springs and the three damping regimes around them.
const SpringCase kSprings[] = {
    {"selector", 0.28, 0.86},
    {"reticle", 0.38, 0.72},
    {"critical", 0.3, 1.0},
    {"overdamped", 0.3, 1.6},
};

// A finite-difference step of the spring's differential equation, independent of the closed form.
std::pair<double, double> integrate(const Spring& spring, double x, double v, double duration) {
    // Unit mass: a response of 0.3 s gives an omega of about 20.9 per second and a k of about 439.
    // A damping fraction of 1 makes c = 2 * omega, the critical value.
    const double omega = 2 * std::numbers::pi / spring.response();
    const double k = omega * omega;
    const double c = 2 * spring.dampingFraction() * omega;
    const int steps = 200000;
    const double dt = duration / steps;
    for (int i = 0; i < steps; ++i) {
        const double a = -k * x - c * v;
        // Speed first, then position from the new speed. This order (semi-implicit Euler) avoids
        // the steady energy gain of a plain explicit step.
        v += a * dt;
        x += v * dt;
    }
    return {x, v};
}

} // namespace

TEST(SpringTest, ClosedFormFollowsTheEquationOfMotionInEveryRegime) {
    for (const SpringCase& item : kSprings) {
        SCOPED_TRACE(item.name);
        const Spring spring(item.response, item.dampingFraction);
        EXPECT_DOUBLE_EQ(spring.displacement(0, 10, -3), 10);
        EXPECT_NEAR(spring.velocity(0, 10, -3), -3, 1e-9);
        for (double t : {0.05, 0.2, 0.5}) {
            // Starting at 10 with speed -3 is already moving towards the target, so the
            // initial-speed term is covered along with the position term.
            const auto [x, v] = integrate(spring, 10, -3, t);
            EXPECT_NEAR(spring.displacement(t, 10, -3), x, 1e-3) << "t = " << t;
            EXPECT_NEAR(spring.velocity(t, 10, -3), v, 1e-2) << "t = " << t;
        }
    }
}

TEST(SpringTest, UnderdampedOvershootsAndCriticalDoesNot) {
    const Spring bouncy(0.38, 0.72);
    const Spring critical(0.38, 1.0);
    double lowestBouncy = 1;
    double lowestCritical = 1;
    for (double t = 0; t < 2; t += 0.001) {
        lowestBouncy = std::min(lowestBouncy, bouncy.displacement(t, 1, 0));
        lowestCritical = std::min(lowestCritical, critical.displacement(t, 1, 0));
    }
    // At 0.72 the first overshoot is exp(-pi * 0.72 / sqrt(1 - 0.72 * 0.72)), about 0.038 of the
    // start, clearly past this limit.
    EXPECT_LT(lowestBouncy, -0.01) << "damping below 1 passes the target";
    EXPECT_GE(lowestCritical, 0);
}

TEST(SpringValueTest, SettlesExactlyOnTheTargetAndStopsMoving) {
    SpringValue value(Spring(0.28, 0.86), 0);
    value.animateTo(100, 0);
    EXPECT_TRUE(value.isMovingAt(0));
    EXPECT_DOUBLE_EQ(value.valueAt(0), 0);
    EXPECT_GT(value.valueAt(0.1), 0);
    EXPECT_FALSE(value.isMovingAt(3));
    EXPECT_DOUBLE_EQ(value.valueAt(3), 100);
}

TEST(SpringValueTest, RetargetingMidFlightKeepsPositionAndSpeed) {
    SpringValue value(Spring(0.38, 0.72), 0);
    value.animateTo(100, 0);
    const double position = value.valueAt(0.1);
    const double speed = value.velocityAt(0.1);
    // If the speed were 0 here, a retarget that threw the speed away would pass the check below
    // unnoticed.
    ASSERT_GT(speed, 0);
    value.animateTo(-50, 0.1);
    EXPECT_NEAR(value.valueAt(0.1), position, 1e-9);
    EXPECT_NEAR(value.velocityAt(0.1), speed, 1e-9);
    EXPECT_DOUBLE_EQ(value.valueAt(5), -50);
}

TEST(SpringValueTest, JumpMovesAtOnce) {
    SpringRect rect(Spring(0.28, 0.86));
    rect.animateTo(QRectF(10, 0, 20, 10), 0);
    rect.jumpTo(QRectF(50, 5, 30, 12));
    EXPECT_FALSE(rect.isMovingAt(0));
    EXPECT_EQ(rect.valueAt(0), QRectF(50, 5, 30, 12));
}

TEST(ManualMotionClockTest, RunsDueCallsInTimeOrderAtTheirMoment) {
    ManualMotionClock clock;
    QObject context;
    std::vector<std::pair<int, double>> ran;
    // Registered first but due last, so running calls in order of registration would fail.
    clock.callAfter(MotionClock::Seconds(0.3), &context, [&] { ran.push_back({3, clock.now()}); });
    clock.callAfter(MotionClock::Seconds(0.1), &context, [&] {
        ran.push_back({1, clock.now()});
        // Scheduled while advancing and due within the same advance: runs too.
        clock.callAfter(MotionClock::Seconds(0.1), &context, [&] { ran.push_back({2, clock.now()}); });
    });
    const auto cancelled = clock.callAfter(MotionClock::Seconds(0.2), &context, [&] { ran.push_back({9, 0}); });
    clock.cancel(cancelled);
    clock.advance(MotionClock::Seconds(0.5));
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 1);
    EXPECT_DOUBLE_EQ(ran[0].second, 0.1);
    EXPECT_EQ(ran[1].first, 2);
    // The nested delay counts from the moment its parent runs, 0.1 + 0.1, not from the 0.5 that
    // advance() is heading for.
    EXPECT_NEAR(ran[1].second, 0.2, 1e-12);
    EXPECT_EQ(ran[2].first, 3);
    EXPECT_DOUBLE_EQ(clock.now(), 0.5);
}

TEST(ManualMotionClockTest, ACallWhoseContextIsGoneNeverRuns) {
    ManualMotionClock clock;
    bool ran = false;
    {
        QObject context;
        clock.callAfter(MotionClock::Seconds(0.1), &context, [&] { ran = true; });
    }
    // Destroying the context already drops the call, before any time passes.
    EXPECT_EQ(clock.pendingCalls(), 0);
    clock.advance(MotionClock::Seconds(1));
    EXPECT_FALSE(ran);
}
