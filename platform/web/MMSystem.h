// The system's sound service in the browser: PlaySoundA plays a complete
// RIFF WAVE image through Web Audio; the same flags as on the desktop.
#pragma once

#include "platform/WinTypes.h"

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

// pszSound null stops whatever plays. SND_MEMORY | SND_ASYNC plays the
// image (8/16-bit PCM); its samples are copied into the audio graph, so the
// caller may rewrite its memory at once. FALSE for anything else.
BOOL PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
