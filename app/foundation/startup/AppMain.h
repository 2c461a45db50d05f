#pragma once

struct OrvelAppContext;

namespace orvel {

// The application module's start-up; returns 0 once the steps up to the awaited settings load ran.
int appMain(OrvelAppContext& context);

}  // namespace orvel
