// The audio output lives in a module of its own (kvsound.so), loaded on the
// first sound that needs it: the sound server's client (libpulse) brings a
// dozen libraries with it, codecs among them, that a start-up without sound
// never needs (1.1 MB more resident at every start, measured).
//
// The module exports one plain C function, KVSOUND_ENTRY, that makes a
// SoundOutput for the interface version it is asked for, or returns null.
#pragma once

#include "platform/qt/SoundOutput.h"

#include <QString>

#include <memory>
#include <vector>

#define KVSOUND_ENTRY "kvsound_create_output"
#define KVSOUND_FILE "kvsound.so"

namespace platform {

// Raised whenever SoundOutput, WaveFormat or the entry change shape, so that
// an installed module of another build is refused rather than misread.
constexpr int kSoundModuleInterface = 1;

extern "C" {
using SoundModuleEntry = SoundOutput* (*)(int interfaceVersion);
}

// Loads the module from the first of dirs that holds one that loads and
// makes an output; null (and why, at debug level) when none does. A module,
// once loaded, stays: its code is needed as long as any output it made.
std::unique_ptr<SoundOutput> LoadSoundOutput(const std::vector<QString>& dirs);

// Where the program looks for the module: beside its executable (a build
// tree), then where it is installed.
std::vector<QString> DefaultSoundModuleDirs();

// Whether a sound module (and so libpulse) was ever loaded.
bool SoundModuleLoaded();

} // namespace platform
