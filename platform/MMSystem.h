// The system's sound service: PlaySoundA plays a complete RIFF WAVE image
// held in the caller's memory, asynchronously, on the default audio output.
#pragma once

#include "platform/WinTypes.h"

#if defined(_WIN32)
// The system's own sound service, the same names and values.
#include <mmsystem.h>
#else
constexpr DWORD SND_SYNC = 0x00000000;
constexpr DWORD SND_ASYNC = 0x00000001;
constexpr DWORD SND_NODEFAULT = 0x00000002;
constexpr DWORD SND_MEMORY = 0x00000004;
constexpr DWORD SND_LOOP = 0x00000008;
constexpr DWORD SND_NOSTOP = 0x00000010;
constexpr DWORD SND_PURGE = 0x00000040;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// pszSound null: stops whatever plays, and returns TRUE only once nothing
// reads the previous image any more, so the caller may rewrite or free it.
//
// SND_MEMORY | SND_ASYNC: pszSound is a complete RIFF WAVE image (8/16-bit
// PCM, mono or stereo); playback starts from its first sample and the call
// returns at once. The samples are read from the caller's memory while they
// play, so the image must stay as it is until the next call. The call passes
// no length: the RIFF header's size is taken as the image's.
//
// Every call first stops the sound that plays; stopping never waits for the
// sound server. FALSE, with nothing playing, for an image that cannot be
// read, for no sound server (or no sound module to reach one) or one that
// refuses the format, and for what the program never asks: playing
// synchronously, looping, files, aliases, resources, SND_NOSTOP.
// SND_NODEFAULT, SND_NOWAIT and SND_PURGE change nothing. hmod is not used.
//
// The first sound connects to the server, and so does the first after the
// server went away (restarted, say); the call waits for that at most about
// a second, and a server that has not answered by then counts as none.
//
// In the browser the samples are copied into the audio graph, so the
// caller may rewrite its memory at once.
BOOL PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
#endif
