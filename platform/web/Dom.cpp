/*
 * Carries the program's calls over to JavaScript and picture data to the page's canvases. The
 * functions in namespace web turn strings and flags into plain C values for the EM_JS functions,
 * which look the element up by number in Module.kvEls and change it or hand it to the page's own
 * helpers. Control comes back through exported functions: a timeout calls kv_timer, a microtask
 * kv_show_pictures. ShowOnCanvas does work of its own: it clips the changed area, reorders its
 * bytes and sends the whole picture again when the canvas had another size.
 */
#include "platform/web/Dom.h"
#include "platform/web/Graphics.h"

#include "platform/Graphics.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

// The page side. Elements live in Module.kvEls by number; 0 is the page's
// root, made by the shell page before the program starts.
// clang-format off
EM_JS(int, kv_create, (int kind, int parent), {
    const tags = ['div', 'div', 'canvas', 'button', 'input'];
    const e = document.createElement(tags[kind]);
    e.style.position = 'absolute';
    e.style.margin = '0';
    e.style.boxSizing = 'border-box';
    if (kind === 1) { e.style.whiteSpace = 'pre'; e.style.lineHeight = 'normal'; e.style.overflow = 'visible'; }
    if (kind === 2) { e.style.imageRendering = 'pixelated'; }
    if (kind === 3) { e.type = 'button'; e.style.padding = '0'; }
    if (kind === 4) { e.type = 'range'; e.style.padding = '0'; }
    const id = Module.kvEls.length;
    Module.kvEls.push(e);
    e.dataset.kv = String(id);
    Module.kvEls[parent].appendChild(e);
    Module.kvBind(e, id, kind);
    return id;
});
// The slot is set to null and stays in the array: kv_create takes the array's length as the next
// number, so no number is used twice and the others stay valid. Destroying twice does nothing, but
// the other functions use the entry unchecked, so a number must not be used after this.
EM_JS(void, kv_destroy, (int e), {
    const el = Module.kvEls[e];
    if (el) { el.remove(); Module.kvEls[e] = null; }
});
EM_JS(void, kv_set_bounds, (int e, int l, int t, int w, int h), { Module.kvSetBounds(Module.kvEls[e], l, t, w, h); });
EM_JS(void, kv_set_visible, (int e, int v), {
    const el = Module.kvEls[e];
    el.style.display = v ? "" : 'none';
    if (Module.kvMayPress(el)) Module.kvReachSoon();
});
// Buttons and inputs have a real disabled state. A div or canvas gets only the attribute, which
// informs assistive technology but stops no events; kv_page_event tests Enabled itself for
// windowless controls.
EM_JS(void, kv_set_enabled, (int e, int v), {
    const el = Module.kvEls[e];
    if ('disabled' in el && el.tagName !== 'DIV' && el.tagName !== 'CANVAS') el.disabled = !v;
    else if (v) el.removeAttribute('aria-disabled'); else el.setAttribute('aria-disabled', 'true');
});
// UTF8ToString makes a JavaScript string, so the C pointer has to last only for the call. Setting
// textContent shows markup characters literally and replaces whatever the element contained, child
// elements included.
EM_JS(void, kv_set_text, (int e, const char* t), { Module.kvEls[e].textContent = UTF8ToString(t); });
EM_JS(void, kv_set_layer, (int e, int z), {
    const el = Module.kvEls[e];
    el.kvLayer = z; el.style.zIndex = String(z);
    if (Module.kvMayPress(el)) Module.kvReachSoon();
});
EM_JS(void, kv_set_background, (int e, const char* c), { Module.kvEls[e].style.background = UTF8ToString(c) || 'transparent'; });
EM_JS(void, kv_set_border, (int e, const char* c), { Module.kvEls[e].style.border = UTF8ToString(c); });
EM_JS(void, kv_set_font, (int e, const char* family, int px, int bold, int italic, const char* colour), {
    const s = Module.kvEls[e].style;
    s.fontFamily = '"' + UTF8ToString(family) + '"';
    s.fontSize = px + 'px';
    s.fontWeight = bold ? 'bold' : 'normal';
    s.fontStyle = italic ? 'italic' : 'normal';
    s.color = UTF8ToString(colour);
});
EM_JS(void, kv_set_cursor, (int e, int hand), { Module.kvEls[e].style.cursor = hand ? 'pointer' : ""; });
// An empty value removes the attribute. A value still waiting in kvPending for the same attribute
// is dropped, or the next blur would overwrite this newer one.
EM_JS(void, kv_set_aria, (int e, const char* a, const char* v), {
    const el = Module.kvEls[e]; const name = UTF8ToString(a); const value = UTF8ToString(v);
    if (value === "") el.removeAttribute(name); else el.setAttribute(name, value);
    if (el.kvPending) delete el.kvPending[name];
    if (name === 'role') Module.kvReachSoon();
});
// While the element has the focus, only the latest value of each attribute is kept: "A" and then
// "B" leaves just "B" to be written on blur. An empty string removes the attribute then, too.
EM_JS(void, kv_set_aria_on_blur, (int e, const char* a, const char* v), {
    const el = Module.kvEls[e]; const name = UTF8ToString(a); const value = UTF8ToString(v);
    const put = function (n, x) { if (x === "") el.removeAttribute(n); else el.setAttribute(n, x); };
    if (document.activeElement !== el) { put(name, value); return; }
    if (!el.kvPending) {
      el.kvPending = {};
      el.addEventListener('blur', function () {
        Object.keys(el.kvPending).forEach(function (n) { put(n, el.kvPending[n]); });
        // Emptied but left in place: its existence shows that the listener is already attached, so
        // a later call adds no second one.
        el.kvPending = {};
      });
    }
    el.kvPending[name] = value;
});
EM_JS(void, kv_focus, (int e), { Module.kvEls[e].focus({preventScroll: true}); });
EM_JS(void, kv_blur, (int e), { Module.kvEls[e].blur(); });
EM_JS(int, kv_has_focus, (int e), { return document.activeElement === Module.kvEls[e] ? 1 : 0; });
// Appending a node that is already in the page moves it, without a copy. The stacking stays as it
// was, since kv_set_layer gives it by z-index.
EM_JS(void, kv_append_again, (int e), { const el = Module.kvEls[e]; el.parentNode.appendChild(el); });
EM_JS(void, kv_set_range, (int e, int min, int max, int value, int step, int page, int frequency), {
    Module.kvSetRange(Module.kvEls[e], min, max, value, step, page, frequency);
});
EM_JS(int, kv_put_pixels, (int e, const void* rgba, int w, int h, int x, int y, int cw, int ch, int lw, int lh), {
    return Module.kvCanvasPut(Module.kvEls[e], rgba, w, h, x, y, cw, ch, lw, lh);
});
EM_JS(double, kv_device_scale, (), { return Module.kvDeviceScale(); });
// Uses one canvas context, made on the first call and never added to the page. The width is
// rounded up, so 41.2 becomes 42 and a box of that width does not cut the text.
EM_JS(int, kv_measure, (const char* text, const char* family, int px, int bold, int italic), {
    const c = Module.kvMeasure || (Module.kvMeasure = document.createElement('canvas').getContext('2d'));
    // (Setting the font parses it again, even when it is the same.)
    const font = (italic ? 'italic ' : "") + (bold ? 'bold ' : "") + px + 'px "' + UTF8ToString(family) + '"';
    if (Module.kvMeasureFont !== font) { c.font = font; Module.kvMeasureFont = font; }
    return Math.ceil(c.measureText(UTF8ToString(text)).width);
});
EM_JS(void, kv_place_in_page, (int e, int w, int h), { Module.kvPlace(Module.kvEls[e], w, h); });
EM_JS(void, kv_announce, (const char* m), { Module.kvAnnounce(UTF8ToString(m)); });
EM_JS(void, kv_end_page, (), { Module.kvEnd(); });
EM_JS(void, kv_tick_done, (), { if (Module.kvOnTick) Module.kvOnTick(); });
EM_JS(void, kv_mark_first_frame, (), {
    performance.mark('kvarlet-first-frame');
    if (Module.kvFirstFrame) Module.kvFirstFrame();
});
EM_JS(double, kv_now, (), { return performance.now(); });
// A microtask runs once the JavaScript now on the stack has finished and before the browser
// paints, so the changes appear in the same frame. If ShowChanges has shown them by then, the call
// finds nothing to do.
EM_JS(void, kv_show_pictures_soon, (), { queueMicrotask(function () { Module._kv_show_pictures(); }); });
// The entry is deleted before kv_timer runs, so that the handler can start the same id again;
// deleted afterwards, the new timeout's handle would be lost and could not be stopped.
EM_JS(void, kv_start_timeout, (int id, double ms), {
    Module.kvTimers[id] = setTimeout(function() { delete Module.kvTimers[id]; Module._kv_timer(id); }, ms);
});
EM_JS(void, kv_stop_timeout, (int id), {
    if (Module.kvTimers[id] !== undefined) { clearTimeout(Module.kvTimers[id]); delete Module.kvTimers[id]; }
});
// The samples' address is a byte offset into the program's memory, while the length counts 16-bit
// values: 100 frames of 2 channels are 200 values, or 400 bytes. slice() copies them, so the
// caller may reuse its buffer as soon as the call returns.
EM_JS(void, kv_play_wave, (const void* samples, int frames, int channels, int rate), {
    Module.kvPlay(new Int16Array(HEAP16.buffer, samples, frames * channels).slice(), frames, channels, rate);
});
EM_JS(void, kv_stop_wave, (), { Module.kvStopSound(); });
// clang-format on

namespace web {

// The kind's number is the index into the tags of kv_create, where Canvas, 2, gives 'canvas' and
// Range, 4, gives 'input'. The enumerators and that list must keep the same order.
Element Create(Kind kind, Element parent) { return kv_create(static_cast<int>(kind), parent); }
void Destroy(Element e) { kv_destroy(e); }
void SetBounds(Element e, int left, int top, int width, int height) { kv_set_bounds(e, left, top, width, height); }
void SetVisible(Element e, bool visible) { kv_set_visible(e, visible); }
void SetEnabled(Element e, bool enabled) { kv_set_enabled(e, enabled); }
void SetText(Element e, const String& text) { kv_set_text(e, text.c_str()); }
void SetLayer(Element e, int layer) { kv_set_layer(e, layer); }
void SetBackground(Element e, const String& css) { kv_set_background(e, css.c_str()); }
void SetBorder(Element e, const String& css) { kv_set_border(e, css.c_str()); }
void SetFont(Element e, const String& family, int pixelHeight, bool bold, bool italic, const String& colour)
{
    kv_set_font(e, family.c_str(), pixelHeight, bold, italic, colour.c_str());
}
void SetCursor(Element e, bool hand) { kv_set_cursor(e, hand); }
void SetAria(Element e, const String& attribute, const String& value) { kv_set_aria(e, attribute.c_str(), value.c_str()); }
void SetAriaOnBlur(Element e, const String& attribute, const String& value)
{
    kv_set_aria_on_blur(e, attribute.c_str(), value.c_str());
}
void Focus(Element e) { kv_focus(e); }
void Blur(Element e) { kv_blur(e); }
bool HasFocus(Element e) { return kv_has_focus(e) != 0; }
void AppendAgain(Element e) { kv_append_again(e); }
void SetRange(Element e, int min, int max, int value, int step, int page, int frequency)
{
    kv_set_range(e, min, max, value, step, page, frequency);
}
bool PutPixels(Element e, const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h,
               int logicalWidth, int logicalHeight)
{
    return kv_put_pixels(e, rgba, width, height, x, y, w, h, logicalWidth, logicalHeight) != 0;
}
double DeviceScale() { return kv_device_scale(); }
int MeasureText(const String& text, const String& family, int pixelHeight, bool bold, bool italic)
{
    return kv_measure(text.c_str(), family.c_str(), pixelHeight, bold, italic);
}
void PlaceInPage(Element e, int width, int height) { kv_place_in_page(e, width, height); }
void Announce(const String& message) { kv_announce(message.c_str()); }
void EndPage() { kv_end_page(); }
void MarkFirstFrame() { kv_mark_first_frame(); }
void TickDone() { kv_tick_done(); }
void ShowPicturesSoon() { kv_show_pictures_soon(); }
double Now() { return kv_now(); }
void StartTimeout(int id, double ms) { kv_start_timeout(id, ms); }
void StopTimeout(int id) { kv_stop_timeout(id); }
void PlayWave(const std::int16_t* samples, int frames, int channels, int rate) { kv_play_wave(samples, frames, channels, rate); }
void StopWave() { kv_stop_wave(); }

void ShowOnCanvas(Element element, const PixelBuffer& pixels, TRect area, int logicalWidth, int logicalHeight)
{
    // Without a logical size, one picture pixel is shown as one CSS pixel.
    if (logicalWidth <= 0 || logicalHeight <= 0) {
        logicalWidth = pixels.width;
        logicalHeight = pixels.height;
    }
    if (!element)
        return;
    // A picture without pixels still goes to the page, as a null pointer and zero sizes, so that
    // the canvas is emptied and does not keep its old contents.
    if (pixels.width <= 0 || pixels.height <= 0) {
        PutPixels(element, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    // Clips the area to the picture first, since the rows are read without further checks. For a
    // 100 by 50 picture, the area from (-5, 10) to (20, 60) becomes (0, 10) to (20, 50): 20 by 40
    // pixels, 3200 bytes. An area wholly outside gives a zero width or height and copies nothing,
    // but PutPixels is still called and can report a changed size.
    const auto put = [&](TRect r) {
        r.Left = std::max(r.Left, 0);
        r.Top = std::max(r.Top, 0);
        r.Right = std::min(r.Right, pixels.width);
        r.Bottom = std::min(r.Bottom, pixels.height);
        const int w = std::max(0, r.Right - r.Left), h = std::max(0, r.Bottom - r.Top);
        // The page's canvas takes bytes in R, G, B, A order.
        static std::vector<std::uint8_t> rgba;
        // The static buffer keeps its memory from call to call, so repeated small updates seldom
        // allocate.
        rgba.resize(static_cast<std::size_t>(w) * h * 4);
        std::uint8_t* out = rgba.data();
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::uint32_t* row = pixels.Row(y);
            for (int x = r.Left; x < r.Right; ++x, out += 4) {
                const std::uint32_t p = row[x];
                // A pixel holds alpha in its top byte, then red, green and blue: 0xFF204060 is
                // written as 20, 40, 60, FF.
                out[0] = std::uint8_t(p >> 16);
                out[1] = std::uint8_t(p >> 8);
                out[2] = std::uint8_t(p);
                out[3] = std::uint8_t(p >> 24);
            }
        }
        return PutPixels(element, rgba.data(), pixels.width, pixels.height, r.Left, r.Top, w, h, logicalWidth,
                              logicalHeight);
    };
    // False means that the canvas was resized and lost its contents, so the area alone would leave
    // the rest blank. The second call finds the size already right, and its result is not needed.
    if (!put(area))
        put(TRect(0, 0, pixels.width, pixels.height));
}

} // namespace web
