// The program's embedded resources and the process heap, as the system
// calls the program makes expect them. Resources are Qt resources: one of
// type T and name N is compiled in at ":/T/N" (":/WAVE/SND_KOMENT"), with
// both parts in upper case as the resource compiler of the original system
// stores them; names are matched without regard to case.
#pragma once

#include "platform/WinTypes.h"

// The program's own module, the only one that holds resources. A null
// module handle means the same.
extern const HINSTANCE HInstance;

// Where the system has them (_WIN32), the resource and heap calls are its
// own, from <windows.h>; elsewhere the layer's, with the same names.
#if !defined(_WIN32)

// The resource of this type and name, or null if there is none. An integer
// name or type (a value below 0x10000 in the pointer) stands for "#<n>".
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// The resource's bytes, or null. They lie in the program image and stay
// valid until the program ends; a resource that was compiled in compressed
// has no such bytes and gives null.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
// The address of a loaded resource's bytes (read-only), or null.
LPVOID LockResource(HGLOBAL hResData);
// The resource's size in bytes, or 0 for no resource.
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);

constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// The C library's heap under the process heap's handle.
HANDLE GetProcessHeap();
// A block of at least dwBytes bytes, zero-filled with HEAP_ZERO_MEMORY;
// null when out of memory (std::bad_alloc with HEAP_GENERATE_EXCEPTIONS)
// or when hHeap is not the process heap.
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// Frees a block of HeapAlloc (null is allowed). FALSE for another heap.
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
#endif
