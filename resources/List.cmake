# Everything the program carries, as "<file under resources/>=<folder>/<NAME>",
# the folder and name the layer's resource store files it under
# (platform/ResourceStore.h); the program asks for the recording as the
# "WAVE" resource SND_KOMENT. The desktop's and the Windows build read this
# list; the pictures are also decoded at build time, beside the originals.
set(kvarlet_resource_list
    "forms/Main.dfm=forms/TFRMMAIN"
    "forms/Back.dfm=forms/TFRMBACK"
    "pictures/title.jpg=pictures/TITLE"
    "pictures/close.bmp=pictures/CLOSE"
    "pictures/speaker_black.bmp=pictures/SPEAKER_BLACK"
    "pictures/speaker_red.bmp=pictures/SPEAKER_RED"
    "pictures/boat.wmf=pictures/BOAT"
    "icons/kvarlet-32.png=icons/MAINICON-32.png"
    "icons/kvarlet-16.png=icons/MAINICON-16.png"
    "fonts/KvarletSans-Regular.ttf=fonts/KvarletSans-Regular.ttf"
    "fonts/KvarletSans-Bold.ttf=fonts/KvarletSans-Bold.ttf"
    "fonts/ms_sans_serif.ttf=fonts/ms_sans_serif.ttf"
    "sound/SND_KOMENT.wav=WAVE/SND_KOMENT")
