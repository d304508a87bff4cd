#pragma once

#include <memory>

namespace tarvel {

// The run loop's sense of time, in seconds. Tests swap in a ManualClock so a 10 s delay costs no real time.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds; only differences matter.
    virtual double now() const = 0;
    // Seconds since 1970 (what dates and the statistics records use).
    virtual double wallTime() const = 0;
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    double now() const override;
    double wallTime() const override;
};

// A clock that moves only when told. RunLoop::advance() moves it and fires what falls due, in order.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double wallStart = 1700000000.0) : wall0_(wallStart) {}
    double now() const override { return t_; }
    double wallTime() const override { return wall0_ + t_; }
    bool isManual() const override { return true; }
    void set(double t) { t_ = t; }
    void setWallStart(double w) { wall0_ = w; }

private:
    double t_ = 0;
    double wall0_;
};

} // namespace tarvel
