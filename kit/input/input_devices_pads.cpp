// Pads: game controllers SDL knows by layout, other joysticks by raw axes and
// buttons. Pad 1 is the first one connected that is still there.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "kit/input/input_devices.h"
#include "kit/kit_control.h"

namespace kit::detail {
namespace {

// SDL axes reach one step further on the negative side, so magnitudes are clamped to this and both
// ends give the same full deflection.
constexpr int AxisMax = 32767;
// In raw SDL units, and applied by ScaleAxis only: triggers and the raw-axis poll do without it.
constexpr int AxisDeadZone = 6000;
// A trigger counts as a pressed button beyond this, and a stick as a pushed
// direction for the any-key poll beyond half way.
constexpr int TriggerPressThreshold = 10000;
// In scaled units, after the dead zone: a raw reading of 19384 gives (19384 - 6000) * 1000 / 26767
// = 500 and counts, 19383 gives 499 and does not.
constexpr int DirectionPollThreshold = 500;
// In raw SDL units, compared with the travel from the rest position and not with the position
// itself.
constexpr int RawAxisPollThreshold = 16384;
constexpr int ButtonCount = 32;

// When controller is set, joystick is borrowed from it and must not be closed on its own;
// otherwise the pad owns joystick.
struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;  // null for a raw joystick
  SDL_Joystick* joystick = nullptr;
};

// In order of connection. Erasing keeps that order, so when the front pad goes the next oldest
// becomes pad 1.
std::vector<Pad> pads;

// Face buttons by position, top first and then clockwise, so that a pad's
// buttons 1 to 4 aim up, right, down and left; Start is button 10.
constexpr SDL_GameControllerButton ControllerButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,  // left trigger, read from its axis
    SDL_CONTROLLER_BUTTON_INVALID,  // right trigger
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// These two are the places of the INVALID entries in ControllerButtonOrder; moving an entry there
// means changing them too.
constexpr int LeftTriggerButton = 6;
constexpr int RightTriggerButton = 7;

// The pointer goes into the vector, so it holds only until a pad is added or removed.
Pad* FindPad(SDL_JoystickID id) {
  for (Pad& pad : pads) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

// Takes SDL's device index, which shifts as devices come and go, and stores the instance id, which
// stays with the device. One controller can be announced by both a joystick and a controller
// event, and again after OpenPads found it; the id check keeps it to one entry.
void OpenPad(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || FindPad(id) != nullptr) return;
  Pad pad;
  pad.id = id;
  if (SDL_IsGameController(deviceIndex)) {
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (pad.controller != nullptr) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
  }
  // Reached by devices without a known layout and by controllers that failed to open: both are
  // tried as raw joysticks.
  if (pad.controller == nullptr) {
    pad.joystick = SDL_JoystickOpen(deviceIndex);
    if (pad.joystick == nullptr) return;
  }
  pads.push_back(pad);
}

void ClosePad(const Pad& pad) {
  if (pad.controller != nullptr) {
    SDL_GameControllerClose(pad.controller);
  } else if (pad.joystick != nullptr) {
    SDL_JoystickClose(pad.joystick);
  }
}

// Takes an instance id, not a device index. The second removal event for the same controller finds
// nothing and returns.
void RemovePad(SDL_JoystickID id) {
  auto found =
      std::find_if(pads.begin(), pads.end(), [id](const Pad& pad) { return pad.id == id; });
  if (found == pads.end()) return;
  ClosePad(*found);
  pads.erase(found);
}

// Triggers rest at 0 and go one way, so there is no dead zone: 16384 gives 500, 32767 gives the
// full 1000.
int ScaleTrigger(int raw) { return std::clamp(raw, 0, AxisMax) * FullStickDeflection / AxisMax; }

// Fills only the fields a known layout has, so the caller passes an empty record. The right stick
// goes to Rz (sideways) and Z (up and down).
void ReadController(SDL_GameController* controller, DINPUT_JOYSTATE& state) {
  state.X = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
  state.Y = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  state.Rz = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
  state.Z = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
  int leftTrigger = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  int rightTrigger = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  state.Slider[0] = ScaleTrigger(leftTrigger);
  state.Slider[1] = ScaleTrigger(rightTrigger);
  state.POV[0] = PovFromDirections(
      SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
      SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0,
      SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
      SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0);
  int index = 0;
  for (SDL_GameControllerButton button : ControllerButtonOrder) {
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      state.Buttons[index] = SDL_GameControllerGetButton(controller, button) ? 128 : 0;
    }
    // Counted for INVALID entries too, so that the buttons after the triggers keep their numbers.
    ++index;
  }
  state.Buttons[LeftTriggerButton] = leftTrigger > TriggerPressThreshold ? 128 : 0;
  state.Buttons[RightTriggerButton] = rightTrigger > TriggerPressThreshold ? 128 : 0;
}

// Axes go to the fields in SDL's order. Axes, hats and buttons beyond what the record holds are
// dropped, and fields the joystick lacks keep the caller's values.
void ReadJoystick(SDL_Joystick* joystick, DINPUT_JOYSTATE& state) {
  int* axes[] = {&state.X,  &state.Y,  &state.Z,         &state.Rx,
                 &state.Ry, &state.Rz, &state.Slider[0], &state.Slider[1]};
  int axisCount = std::min<int>(SDL_JoystickNumAxes(joystick), std::size(axes));
  for (int axis = 0; axis < axisCount; ++axis) {
    *axes[axis] = ScaleAxis(SDL_JoystickGetAxis(joystick, axis));
  }
  int hatCount = std::min<int>(SDL_JoystickNumHats(joystick), std::size(state.POV));
  for (int hat = 0; hat < hatCount; ++hat)
    state.POV[hat] = PovFromHat(SDL_JoystickGetHat(joystick, hat));
  int buttonCount = std::min(SDL_JoystickNumButtons(joystick), ButtonCount);
  for (int button = 0; button < buttonCount; ++button) {
    state.Buttons[button] = SDL_JoystickGetButton(joystick, button) ? 128 : 0;
  }
}

// Goes through ReadController so that the poll agrees with what a game reads; triggers count
// through their two buttons, not their sliders.
bool ControllerInputDown(SDL_GameController* controller) {
  DINPUT_JOYSTATE state = kit::EmptyJoypadState();
  ReadController(controller, state);
  for (unsigned char button : state.Buttons) {
    if (button != 0) return true;
  }
  return state.POV[0] != PovCentred || std::abs(state.X) >= DirectionPollThreshold ||
         std::abs(state.Y) >= DirectionPollThreshold ||
         std::abs(state.Z) >= DirectionPollThreshold ||
         std::abs(state.Rz) >= DirectionPollThreshold;
}

bool JoystickInputDown(const Pad& pad) {
  for (int button = 0; button < SDL_JoystickNumButtons(pad.joystick); ++button) {
    if (SDL_JoystickGetButton(pad.joystick, button)) return true;
  }
  for (int hat = 0; hat < SDL_JoystickNumHats(pad.joystick); ++hat) {
    if (SDL_JoystickGetHat(pad.joystick, hat) != SDL_HAT_CENTERED) return true;
  }
  // An axis counts once it leaves where it first rested: raw triggers often
  // rest at one end of their range.
  for (int axis = 0; axis < SDL_JoystickNumAxes(pad.joystick); ++axis) {
    Sint16 resting = 0;
    if (!SDL_JoystickGetAxisInitialState(pad.joystick, axis, &resting)) resting = 0;
    // Held in an int because the difference can exceed 16 bits: a trigger resting at -32768 and
    // pressed to 0 has travelled 32768, which counts.
    int travel = SDL_JoystickGetAxis(pad.joystick, axis) - resting;
    if (std::abs(travel) >= RawAxisPollThreshold) return true;
  }
  return false;
}

}  // namespace

int ScaleAxis(int raw) {
  int magnitude = std::min(std::abs(raw), AxisMax);
  if (magnitude <= AxisDeadZone) return 0;
  // Measured from the edge of the dead zone, so the output climbs from 0 without a jump: 6001
  // still gives 0, 32767 gives 1000.
  int scaled = (magnitude - AxisDeadZone) * FullStickDeflection / (AxisMax - AxisDeadZone);
  return raw < 0 ? -scaled : scaled;
}

// Opposite directions cancel: up, down and right together give dx 1 and dy 0, so 9000.
unsigned int PovFromDirections(bool up, bool right, bool down, bool left) {
  int dx = (right ? 1 : 0) - (left ? 1 : 0);
  int dy = (down ? 1 : 0) - (up ? 1 : 0);
  // Indexed [dy + 1][dx + 1], clockwise from up.
  constexpr unsigned int Directions[3][3] = {
      {31500, 0, 4500},
      {27000, PovCentred, 9000},
      {22500, 18000, 13500},
  };
  return Directions[dy + 1][dx + 1];
}

unsigned int PovFromHat(Uint8 hat) {
  return PovFromDirections((hat & SDL_HAT_UP) != 0, (hat & SDL_HAT_RIGHT) != 0,
                           (hat & SDL_HAT_DOWN) != 0, (hat & SDL_HAT_LEFT) != 0);
}

void OpenPads() {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) OpenPad(index);
}

// StopInput calls this before it quits the SDL subsystem, while the handles can still be closed.
void ClosePads() {
  for (const Pad& pad : pads) ClosePad(pad);
  pads.clear();
}

// SDL's which field is a device index in the added events but an instance id in the removed ones,
// hence OpenPad for the one and RemovePad for the other.
void HandlePadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      OpenPad(event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(event.cdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      RemovePad(event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(event.cdevice.which);
      break;
    default:
      break;
  }
}

int ConnectedPadCount() { return static_cast<int>(pads.size()); }

// The record is reset first, so a caller that ignores the -1 still sees a pad at rest.
int ReadFirstPad(DINPUT_JOYSTATE& state) {
  state = kit::EmptyJoypadState();
  if (pads.empty()) return -1;
  const Pad& pad = pads.front();
  if (pad.controller != nullptr) {
    ReadController(pad.controller, state);
  } else {
    ReadJoystick(pad.joystick, state);
  }
  return 0;
}

bool AnyPadInputDown() {
  for (const Pad& pad : pads) {
    bool down =
        pad.controller != nullptr ? ControllerInputDown(pad.controller) : JoystickInputDown(pad);
    if (down) return true;
  }
  return false;
}

}  // namespace kit::detail
