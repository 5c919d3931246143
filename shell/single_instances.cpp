// Where other subsystems reach the program's single instances. The instances
// belong to RunGame, which publishes them during start-up.
#include "controls/control_state.h"
#include "enemies/wave_script.h"
#include "player/ship.h"

ControlState* controlState = nullptr;
PlayerShip* playerShip = nullptr;
Progress* gameProgress = nullptr;
