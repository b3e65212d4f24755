#include "core/Timer.h"

#include "core/Logger.h"
#include "platform/Clock.h"

nexlib::Timer g_timer;

namespace nexlib {

Timer::Timer() {
    current_ = platform::clockMs();
    previous_ = current_;
    total_ = 0;
    update();
}

Timer::~Timer() { debugOutput("Timer destruct\n"); }

int Timer::update() {
    previous_ = current_;
    current_ = platform::clockMs();
    total_ += current_ - previous_;  // unsigned: a wrap of the clock still adds the true step
    return static_cast<int>(total_);
}

}  // namespace nexlib

bool isTimeReached(double deadline) { return deadline <= static_cast<double>(g_timer.getTime()); }
