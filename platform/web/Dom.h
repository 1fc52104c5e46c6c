// The few page operations the browser backend needs, implemented in
// JavaScript (Dom.cpp, EM_JS). Elements are known by a number; 0 is the page.
#pragma once

#include "core/SysUtils.h"
#include "core/Types.h"

#include <cstdint>

struct PixelBuffer;

namespace web {

using Element = int;

enum class Kind { Box, Text, Canvas, Button, Range };

// A new absolutely placed element of this kind inside `parent`.
Element Create(Kind kind, Element parent);
void Destroy(Element e);
void SetBounds(Element e, int left, int top, int width, int height);
void SetVisible(Element e, bool visible);
void SetEnabled(Element e, bool enabled);
void SetText(Element e, const String& text);
// Stacking within the parent: windowless controls below windowed ones.
void SetLayer(Element e, int layer);
// CSS colour "#rrggbb", or empty for transparent.
void SetBackground(Element e, const String& css);
void SetBorder(Element e, const String& css);
void SetFont(Element e, const String& family, int pixelHeight, bool bold, bool italic, const String& colour);
void SetCursor(Element e, bool hand);
void SetAria(Element e, const String& attribute, const String& value);
// The same once the focus has left the element (at once if it has not the
// focus); a SetAria of the attribute in between replaces it.
void SetAriaOnBlur(Element e, const String& attribute, const String& value);
void Focus(Element e);
void Blur(Element e);
bool HasFocus(Element e);
// Moves the element to the end of its parent (the keyboard's order).
void AppendAgain(Element e);
// The range input's limits, value, step, page (Page Up/Down) and tick marks.
void SetRange(Element e, int min, int max, int value, int step, int page, int frequency);
// Puts the w*h RGBA pixels at `rgba` at (x, y) of a canvas of width*height
// picture pixels (null rgba: an empty canvas), which show on the page as
// logicalWidth*logicalHeight CSS pixels. False when the canvas had another
// size: it was resized and the whole picture must be put again.
bool PutPixels(Element e, const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h,
               int logicalWidth, int logicalHeight);
// Shows `area` of the pixels on a canvas element of their size (or, given,
// of a logical size they are drawn at a finer resolution for); only that
// area's bytes cross to the page.
void ShowOnCanvas(Element e, const PixelBuffer& pixels, TRect area, int logicalWidth = 0, int logicalHeight = 0);
// Device pixels per CSS pixel of the program's window: the page's scale
// to fit times devicePixelRatio.
double DeviceScale();
// The advance of a text in a font, in CSS pixels.
int MeasureText(const String& text, const String& family, int pixelHeight, bool bold, bool italic);
// Centres a form's box in the page, scaled down to fit.
void PlaceInPage(Element e, int width, int height);
// Says a message through the page's live region.
void Announce(const String& message);
// Marks the moment the first frame is complete (performance mark
// "kvarlet-first-frame"), for the benchmarks and the tests.
void MarkFirstFrame();
// Calls the page's Module.kvOnTick, when set, after a timer tick has been
// handled and shown (the tests trace the program tick by tick with it).
void TickDone();
// Ends the page's program: timers and sound stop, the page stays black.
void EndPage();
// Calls kv_show_pictures at the end of the page's current task.
void ShowPicturesSoon();

double Now();
// Calls the page timeout `id` (kv_timer) after `ms` milliseconds.
void StartTimeout(int id, double ms);
void StopTimeout(int id);

void PlayWave(const std::int16_t* samples, int frames, int channels, int rate);
void StopWave();

} // namespace web
