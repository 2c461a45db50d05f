#pragma once

namespace orvel::design {

// Mass, stiffness and damping of a damped harmonic spring.
struct SpringDescription {
    double mass = 1.0;
    double stiffness = 100.0;
    double damping = 10.0;
};

// The kit's default spring: critically damped (damping 2 * sqrt(540)).
inline constexpr SpringDescription kSpringMotion{1.0, 540.0, 46.475800154489};
// The swipe spring: damping ratio 0.86 (0.86 * 2 * sqrt(620)), slightly under-damped.
inline constexpr SpringDescription kSwipeSpring{1.0, 620.0, 42.82765461708124};

struct Tolerance {
    double distance = 1e-3;
    double time = 1e-3;
    double velocity = 1e-3;
};

// Every spring animation of the kit settles within these bounds.
inline constexpr Tolerance kSettleTolerance{0.0008, 0.001, 0.02};

// Something that gives a position and velocity over time (seconds) and knows when it has ended.
class Simulation {
public:
    virtual ~Simulation() = default;
    virtual double x(double t) const = 0;
    virtual double dx(double t) const = 0;
    virtual bool isDone(double t) const = 0;
};

// A spring from `start` to `end` starting with `velocity` (units per second).
class SpringSimulation final : public Simulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     Tolerance tolerance = kSettleTolerance);

    double x(double t) const override;
    double dx(double t) const override;
    bool isDone(double t) const override;
    double end() const { return end_; }

    enum class Kind { Critical, Over, Under };
    Kind kind() const { return kind_; }

private:
    double displacement(double t) const;
    double end_;
    Tolerance tolerance_;
    Kind kind_;
    double r1_ = 0, r2_ = 0;  // roots (critical and over-damped); decay and frequency when under-damped
    double c1_ = 0, c2_ = 0;
};

// Moves linearly from `start` to `end` over `seconds`.
class LinearSimulation final : public Simulation {
public:
    LinearSimulation(double start, double end, double seconds);
    double x(double t) const override;
    double dx(double t) const override;
    bool isDone(double t) const override { return t >= seconds_; }

private:
    double start_, end_, seconds_;
};

}  // namespace orvel::design
