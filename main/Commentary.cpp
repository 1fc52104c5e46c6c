// The speaker: its hover pictures and the spoken commentary.
#include "Main.h"

#include "platform/MMSystem.h"
#include "platform/Resources.h"

#include <cstring>

void TfrmMain::LoadCommentary()
{
    HRSRC resource = FindResourceA(HInstance, "SND_KOMENT", "WAVE");
    HGLOBAL loaded = LoadResource(HInstance, resource);
    soundData = static_cast<const std::uint8_t*>(LockResource(loaded));
    soundSize = SizeofResource(HInstance, resource);
    soundBuffer = static_cast<std::uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, soundSize));
}

void TfrmMain::FreeCommentary()
{
    // Nothing may still be playing from the buffer when it goes.
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    HeapFree(GetProcessHeap(), 0, soundBuffer);
    soundBuffer = nullptr;
}

void TfrmMain::PlayCommentary()
{
    // Without the recording or its buffer there is nothing to play.
    if (!soundData || !soundBuffer || soundSize == 0)
        return;
    std::memcpy(soundBuffer, soundData, soundSize);
    PlaySoundA(reinterpret_cast<LPCSTR>(soundBuffer), nullptr, SND_MEMORY | SND_ASYNC);
}

void TfrmMain::imgHoverClick(TObject* /*Sender*/)
{
    // Stop first: the buffer is rewritten next.
    PlaySoundA(nullptr, nullptr, SND_SYNC);
    PlayCommentary();
}

void TfrmMain::imgHoverMouseEnter(TObject* /*Sender*/)
{
    imgHover->SetPicture(imgHoverOn->Picture());
}

void TfrmMain::imgHoverMouseLeave(TObject* /*Sender*/)
{
    imgHover->SetPicture(imgHoverOff->Picture());
}
