#pragma once

namespace orvel::organiser {

// The six organiser pages under their screen names of the route table.
void registerOrganiserScreens();

}  // namespace orvel::organiser
