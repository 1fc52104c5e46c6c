# The program's resources under the names it asks for ("file=alias", the
# file under resources/), for every build of it: the desktop compiles them
# into Qt resources, the browser's page carries them as files. The main
# window's description is each build's own (a test build swaps it).
set(KVARLET_MAIN_FORM_ALIAS forms/TFRMMAIN)
set(KVARLET_RESOURCE_ALIASES
    "forms/Back.dfm=forms/TFRMBACK"
    "pictures/title.jpg=pictures/TITLE"
    "pictures/close.bmp=pictures/CLOSE"
    "pictures/speaker_black.bmp=pictures/SPEAKER_BLACK"
    "pictures/speaker_red.bmp=pictures/SPEAKER_RED"
    "pictures/boat.wmf=pictures/BOAT"
    "fonts/KvarletSans-Regular.ttf=fonts/KvarletSans-Regular.ttf"
    "fonts/KvarletSans-Bold.ttf=fonts/KvarletSans-Bold.ttf")
# Not the browser's: the window's icon, and the bitmap face of "MS Sans
# Serif", which browsers do not draw (the page sets it in Kvarlet Sans).
# The Windows build carries them too (cmake/WindowsResources.cmake).
set(KVARLET_DESKTOP_RESOURCE_ALIASES
    "icons/kvarlet-32.png=icons/MAINICON-32.png"
    "icons/kvarlet-16.png=icons/MAINICON-16.png"
    "fonts/ms_sans_serif.ttf=fonts/ms_sans_serif.ttf")
# The recording; the desktop keeps it in a resource set of its own, Windows
# as the "WAVE" resource.
set(KVARLET_SOUND_FILE sound/SND_KOMENT.wav)
set(KVARLET_SOUND_ALIAS WAVE/SND_KOMENT)
