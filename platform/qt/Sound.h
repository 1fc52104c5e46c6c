// The desktop's sound output, for the layer and the tests that replace it.
#pragma once

#include "platform/MMSystem.h"
#include "platform/qt/SoundOutput.h"

#include <QString>

#include <vector>

namespace platform {

// Layer-internal, for tests: stops whatever plays and sends later sounds to
// output (not owned; null restores the default). Returns the output that
// was installed before, null for the default.
SoundOutput* SetSoundOutput(SoundOutput* output);

// Layer-internal, for tests: stops the sound, drops the default output and
// looks for the module in dirs from the next sound on (empty: the defaults).
void SetSoundModuleDirs(std::vector<QString> dirs);

// Stops the sound and destroys the default output; harmless when there is none.
void ReleaseSoundOutput();

} // namespace platform
