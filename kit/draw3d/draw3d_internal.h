// What the 3-D part offers the rest of the kit: its start-up and shutdown.
// Nothing outside kit/ includes this.
#pragma once

namespace kit::detail {

// The camera at its default for the 640 x 480 screen.
void StartDrawing3d();
// Releases every model.
void StopDrawing3d();

}  // namespace kit::detail
