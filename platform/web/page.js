// The page side of the browser backend: the root element, the form boxes'
// placement, the controls' events, the embedded fonts, the live region and
// the sound. Runs before the program; the program starts once the fonts
// are ready, so that labels measure their text in the right face.
Module.kvEls = [document.getElementById('kv-page')];
Module.kvTimers = {};
Module.kvForms = [];

// The state of the named controls (see platform/Trace.h), for the tests.
Module.kvTrace = function (names) { return Module.ccall('kv_trace', 'string', ['string'], [names.join(',')]); };

// A press on a pressable picture (the speaker, whose click plays the
// recording) before the recordings are filled in (kvFillLater) waits for
// them, and so does every event after it, in their order: a pupil's press
// is never lost. (A press of the pointer is kind 4, a click 8, Enter 1.)
Module.kvHeld = null;
Module.kvEvent = function (id, kind, x, y) {
  if (Module.kvEnded) return;
  const e = Module.kvEls[id];
  const press = (kind === 1 || kind === 4 || kind === 8) && e && e.tagName === 'CANVAS' && Module.kvMayPress(e);
  if (Module.kvHeld || (press && !Module.kvFilled)) {
    if (!Module.kvHeld) { Module.kvHeld = []; Module.kvFillLater(); }
    Module.kvHeld.push([id, kind, x, y]);
    // The audio context is made (or resumed) inside the press and the
    // click, the user's gestures a browser starts one in: the sound comes
    // after them.
    if (press) Module.kvAudioContext();
    return;
  }
  Module._kv_page_event(id, kind, x | 0, y | 0);
};
Module.kvRelease = function () {
  Module.kvFilled = true;
  const held = Module.kvHeld || [];
  Module.kvHeld = null;
  held.forEach(function (ev) { Module.kvEvent(ev[0], ev[1], ev[2], ev[3]); });
};

Module.kvBind = function (e, id, kind) {
  if (kind === 3) e.addEventListener('click', function () { Module.kvEvent(id, 1, 0, 0); });
  if (kind === 4) {
    e.addEventListener('input', function () { Module.kvEvent(id, 2, Number(e.value), 0); });
    // Page Up and Page Down move by the slider's page, as on the desktop,
    // not by the browser's tenth of the range.
    e.addEventListener('keydown', function (ev) {
      if ((ev.key !== 'PageUp' && ev.key !== 'PageDown') || !e.kvPage) return;
      ev.preventDefault();
      Module.kvSlideTo(e, Number(e.value) + (ev.key === 'PageUp' ? e.kvPage : -e.kvPage));
    });
  }
  if (kind === 2) {
    // A canvas made a button (role set by the accessibility layer) is
    // pressed from the keyboard too. Its pointer events are taken on the
    // window (kvPointer): a listener of clicks on the element itself would
    // have screen readers call every picture clickable.
    e.addEventListener('keydown', function (ev) {
      if ((ev.key === 'Enter' || ev.key === ' ') && e.getAttribute('role') === 'button') {
        ev.preventDefault(); Module.kvEvent(id, 1, 0, 0);
      }
    });
  }
};

// ---- Pointers: mouse, pen and touch alike -----------------------------------

// The program's element under an event, if it is one of the kind.
Module.kvTarget = function (ev, tag) {
  const e = ev.target;
  return e && e.dataset && e.dataset.kv && e.tagName === tag ? e : null;
};
// A point of an event in the element's own pixels, from its drawn content's
// corner (the hit area's reach around it is padding, kvReach).
Module.kvAt = function (e, ev) {
  const r = e.getBoundingClientRect();
  const s = e.offsetWidth ? r.width / e.offsetWidth : 1;
  const pad = e.kvPad || [0, 0, 0, 0];
  return [Math.floor((ev.clientX - r.left) / s - pad[3]), Math.floor((ev.clientY - r.top) / s - pad[0])];
};
Module.kvCanvasEvent = function (e, kind, ev) {
  const p = ev ? Module.kvAt(e, ev) : [0, 0];
  Module.kvEvent(Number(e.dataset.kv), kind, p[0], p[1]);
};
// A canvas sees the presses and releases themselves; its click is the same
// press again, sent only to the windowless pictures, which have no press of
// their own. A touch has no hover: its leave comes after its click, so a
// tapped picture that changes under the pointer (the speaker) is itself
// again when the finger is gone.
Module.kvTouched = null;
Module.kvLeaveTouched = function () {
  const e = Module.kvTouched;
  Module.kvTouched = null;
  if (e) Module.kvCanvasEvent(e, 6, null);
};
window.addEventListener('pointermove', function (ev) {
  const e = Module.kvTarget(ev, 'CANVAS');
  if (e) Module.kvCanvasEvent(e, 3, ev);
});
window.addEventListener('pointerdown', function (ev) {
  const e = Module.kvTarget(ev, 'CANVAS');
  if (e && ev.button === 0) {
    if (ev.pointerType === 'touch') { Module.kvCanvasEvent(e, 3, ev); Module.kvTouched = e; }
    Module.kvCanvasEvent(e, 4, ev);
  }
  const range = Module.kvTarget(ev, 'INPUT');
  if (range) Module.kvSlidePress(range, ev);
});
window.addEventListener('pointerup', function (ev) {
  const e = Module.kvTarget(ev, 'CANVAS');
  if (e && ev.button === 0) Module.kvCanvasEvent(e, 5, ev);
  if (Module.kvTouched) {
    // No click follows a touch that slid off; its leave comes all the same.
    const touched = Module.kvTouched;
    setTimeout(function () { if (Module.kvTouched === touched) Module.kvLeaveTouched(); }, 600);
  }
});
window.addEventListener('pointercancel', function () { Module.kvLeaveTouched(); });
window.addEventListener('pointerout', function (ev) {
  const e = Module.kvTarget(ev, 'CANVAS');
  if (e && ev.pointerType !== 'touch' && ev.relatedTarget !== e) Module.kvCanvasEvent(e, 6, null);
});
window.addEventListener('click', function (ev) {
  const e = Module.kvTarget(ev, 'CANVAS');
  if (e) Module.kvCanvasEvent(e, 8, null);
  if (Module.kvTouched) Module.kvLeaveTouched();
});
// The browser's own handling of a slider is replaced by the desktop's
// (kvSlidePress): a touch would otherwise also move it, and scroll.
window.addEventListener('touchstart', function (ev) {
  if (Module.kvTarget(ev, 'INPUT')) ev.preventDefault();
}, { passive: false });
window.addEventListener('mousedown', function (ev) {
  if (Module.kvTarget(ev, 'INPUT')) ev.preventDefault();
});

// ---- Sliders -------------------------------------------------------------

// The thumb's width (page.css) and the track: in client pixels, where the
// thumb's centre is at the minimum and how far it travels.
Module.kvSlideGeometry = function (e) {
  const r = e.getBoundingClientRect();
  const s = e.offsetWidth ? r.width / e.offsetWidth : 1;
  const pad = e.kvPad || [0, 0, 0, 0];
  const thumb = Module.kvThumb(e);
  const width = e.offsetWidth - pad[1] - pad[3];
  return { x0: r.left + (pad[3] + thumb / 2) * s, travel: Math.max(1, (width - thumb) * s), thumb: thumb * s,
           min: Number(e.min), max: Number(e.max) };
};
Module.kvSlideTo = function (e, value) {
  const to = Math.min(Number(e.max), Math.max(Number(e.min), Math.round(value)));
  if (to !== Number(e.value)) { e.value = String(to); e.dispatchEvent(new Event('input')); }
};
// As the desktop's slider: a press on the thumb drags it to every whole
// value, a press on the track beside it moves it by a page towards the
// pointer, again and again while held, until the thumb is under it. On a
// coarse pointer the thumb is taken within 12 CSS pixels of its centre
// (half the WCAG target), however small it is drawn.
Module.kvSlidePress = function (e, ev) {
  if (e.disabled || ev.button !== 0) return;
  ev.preventDefault();
  e.focus({ preventScroll: true });
  const g = Module.kvSlideGeometry(e);
  const span = Math.max(1, g.max - g.min);
  const thumbAt = function () { return g.x0 + (Number(e.value) - g.min) / span * g.travel; };
  const valueAt = function (x) { return g.min + (x - g.x0) / g.travel * span; };
  const grab = Math.max(g.thumb / 2, ev.pointerType === 'mouse' ? 0 : 12);
  let timer = 0, last = ev.clientX;
  const done = function () {
    clearTimeout(timer);
    e.removeEventListener('pointermove', move);
    e.removeEventListener('pointerup', done);
    e.removeEventListener('pointercancel', done);
  };
  let move;
  try { e.setPointerCapture(ev.pointerId); } catch (x) { /* a pointer already gone */ }
  if (Math.abs(ev.clientX - thumbAt()) <= grab) {
    const offset = ev.clientX - thumbAt();
    move = function (m) { Module.kvSlideTo(e, valueAt(m.clientX - offset)); };
  } else {
    move = function (m) { last = m.clientX; };
    const page = function () {
      const under = Math.abs(last - thumbAt()) <= g.thumb / 2;
      if (under) return false;
      const step = (e.kvPage || 1) * (last > thumbAt() ? 1 : -1);
      const before = e.value;
      Module.kvSlideTo(e, Number(e.value) + step);
      return e.value !== before;
    };
    const repeat = function () { if (page()) timer = setTimeout(repeat, 50); };
    page();
    timer = setTimeout(repeat, 500);
  }
  e.addEventListener('pointermove', move);
  e.addEventListener('pointerup', done);
  e.addEventListener('pointercancel', done);
};
// The slider thumb's width (page.css's --kv-thumb, the same for every
// slider), read once: each reading while the form is built would have the
// browser work out the styles of the whole page again.
Module.kvThumb = function (e) {
  if (!Module.kvThumbWidth) Module.kvThumbWidth = parseFloat(getComputedStyle(e).getPropertyValue('--kv-thumb')) || 13;
  return Module.kvThumbWidth;
};
// The tick marks under the track, every `frequency` values and at the
// ends, as the desktop draws them. At a whole device scale they are
// background layers of a pixel each, in the slider's content box; at a
// fractional one an SVG picture, which the browser draws on the device's
// own pixels (layers are placed on whole CSS pixels, and their edges come
// out grey). An SVG picture costs the browser a document of its own,
// which is why it is not the only way.
Module.kvTicks = function (e) {
  const t = e.kvTickMarks;
  const b = e.kvBounds;
  if (!t || !b) return;
  const w = b[2], h = b[3];
  const thumb = Module.kvThumb(e);
  const span = Math.max(1, t.max - t.min);
  const marks = [];
  for (let v = t.min; t.frequency > 0 && v <= t.max; v += t.frequency) marks.push(v);
  if (marks[marks.length - 1] !== t.max) marks.push(t.max);
  const lines = marks.map(function (v, i) {
    return { x: Math.round(thumb / 2 + (v - t.min) / span * (w - thumb) - 0.5),
             top: Math.max(0, i === 0 || i === marks.length - 1 ? h - 7 : h - 6) };
  }).filter(function (l) { return l.x >= 0 && l.x < w && l.top < h - 2; });
  const s = e.style;
  if (Number.isInteger(Module.kvDeviceScale())) {
    s.backgroundImage = lines.map(function () { return 'linear-gradient(#505050, #505050)'; }).join(', ') || 'none';
    s.backgroundPosition = lines.map(function (l) { return l.x + 'px ' + l.top + 'px'; }).join(', ');
    s.backgroundSize = lines.map(function (l) { return '1px ' + (h - 2 - l.top) + 'px'; }).join(', ');
    return;
  }
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h + '">'
    + '<path d="' + lines.map(function (l) { return 'M' + (l.x + 0.5) + ' ' + l.top + 'V' + (h - 2); }).join('')
    + '" stroke="#505050" stroke-width="1" fill="none" shape-rendering="crispEdges"/></svg>';
  s.backgroundImage = 'url("data:image/svg+xml,' + encodeURIComponent(svg) + '")';
  s.backgroundPosition = s.backgroundSize = '';
};
Module.kvSetRange = function (e, min, max, value, step, page, frequency) {
  e.min = String(min); e.max = String(max); e.step = String(step); e.value = String(value);
  e.kvPage = page;
  const t = e.kvTickMarks;
  if (!t || t.min !== min || t.max !== max || t.frequency !== frequency) {
    e.kvTickMarks = { min: min, max: max, frequency: frequency };
    Module.kvTicks(e);
  }
};

// ---- Hit areas -------------------------------------------------------------

// An element's place in its form, as the program gives it; what the page
// adds around it for a finger is kvReach's.
Module.kvSetBounds = function (e, l, t, w, h) {
  e.kvBounds = [l, t, w, h];
  Module.kvApplyReach(e);
  if (e.kvTickMarks) Module.kvTicks(e);
  // (The boat and the labels move at every tick; they press nothing.)
  if (Module.kvMayPress(e)) Module.kvReachSoon();
};
Module.kvApplyReach = function (e) {
  const b = e.kvBounds;
  if (!b) return;
  const r = e.kvReach || [0, 0, 0, 0];
  const s = e.style;
  if (e.tagName === 'BUTTON') {
    // A button draws its whole box: its reach is a box of its own (page.css).
    s.left = b[0] + 'px'; s.top = b[1] + 'px'; s.width = b[2] + 'px'; s.height = b[3] + 'px';
    if (r.some(Boolean)) {
      const c = getComputedStyle(e);
      const border = [c.borderTopWidth, c.borderRightWidth, c.borderBottomWidth, c.borderLeftWidth].map(parseFloat);
      s.setProperty('--kv-reach', r.map(function (x, i) { return -(x + border[i]) + 'px'; }).join(' '));
    } else {
      s.removeProperty('--kv-reach');
    }
    return;
  }
  // A canvas or a slider draws in its content box: padding around it
  // reaches further and leaves what is drawn where it was.
  e.kvPad = r;
  s.boxSizing = r.some(Boolean) ? 'content-box' : 'border-box';
  s.padding = r.map(function (x) { return x + 'px'; }).join(' ');
  s.left = (b[0] - r[3]) + 'px'; s.top = (b[1] - r[0]) + 'px';
  s.width = b[2] + 'px'; s.height = b[3] + 'px';
};
// On a coarse pointer (a finger on a board or a tablet) every pressable
// control takes a hit area of at least 24 x 24 CSS pixels at the page's
// scale (WCAG 2.2's target size), centred on what it draws, within its
// form. Where two such areas would overlap, the gap between the two drawn
// controls is cut where both keep their 24 pixels, or else where they keep
// as much as each other: a control still takes every press on what it
// draws. Pressable controls stand above the rest then: their reach is
// transparent, and a label beside them is not pressed.
Module.kvCoarse = window.matchMedia('(any-pointer: coarse)');
Module.kvCoarse.addEventListener('change', function () { Module.kvReachAll(); });
Module.kvReachSoon = function () {
  if (Module.kvReachQueued) return;
  Module.kvReachQueued = true;
  queueMicrotask(function () { Module.kvReachQueued = false; Module.kvReachAll(); });
};
Module.kvMayPress = function (e) {
  return e.tagName === 'BUTTON' || e.tagName === 'INPUT' || e.getAttribute('role') === 'button';
};
Module.kvPressable = function (e) {
  return e && e.kvBounds && e.style.display !== 'none' && Module.kvMayPress(e);
};
// Where to cut between an area from `lo` reaching right (or down) past a
// drawn edge at `from` and one reaching back from `hi` past a drawn edge
// at `to`.
Module.kvCut = function (lo, from, to, hi, need) {
  const fair = lo + need <= hi - need ? Math.min(Math.max((from + to) / 2, lo + need), hi - need) : (lo + hi) / 2;
  return Math.min(Math.max(fair, from), to);
};
Module.kvReachAll = function () {
  Module.kvForms.forEach(function (form) {
    if (!form.kvSize) return;
    const fit = Module.kvFit || 1;
    const coarse = Module.kvCoarse.matches;
    const need = 24 / fit + 0.5;
    const items = [...form.children].filter(Module.kvPressable).map(function (e) {
      const b = e.kvBounds;
      const drawn = { l: b[0], t: b[1], r: b[0] + b[2], b: b[1] + b[3] };
      // As far as the whole shortfall on each side first, so that a side
      // that is cut can be made up on the other (trimmed back below).
      const grow = function (lo, hi, size) {
        const extra = coarse ? Math.max(0, need - (hi - lo)) : 0;
        return [Math.max(0, lo - extra), Math.min(size, hi + extra)];
      };
      const x = grow(drawn.l, drawn.r, form.kvSize[0]), y = grow(drawn.t, drawn.b, form.kvSize[1]);
      return { e: e, drawn: drawn, area: { l: x[0], r: x[1], t: y[0], b: y[1] } };
    });
    for (let i = 0; i < items.length; i++) {
      for (let j = i + 1; j < items.length; j++) {
        const A = items[i].area, B = items[j].area, a = items[i].drawn, b = items[j].drawn;
        if (A.l >= B.r || B.l >= A.r || A.t >= B.b || B.t >= A.b) continue;
        const gapX = Math.max(b.l - a.r, a.l - b.r), gapY = Math.max(b.t - a.b, a.t - b.b);
        if (gapX < 0 && gapY < 0) continue;
        if (gapX >= gapY) {
          const [P, Q, p, q] = a.l < b.l ? [A, B, a, b] : [B, A, b, a];
          const cut = Module.kvCut(P.l, p.r, q.l, Q.r, need);
          P.r = Math.min(P.r, cut); Q.l = Math.max(Q.l, cut);
        } else {
          const [P, Q, p, q] = a.t < b.t ? [A, B, a, b] : [B, A, b, a];
          const cut = Module.kvCut(P.t, p.b, q.t, Q.b, need);
          P.b = Math.min(P.b, cut); Q.t = Math.max(Q.t, cut);
        }
      }
    }
    // Each area back to the target's size, centred on the control where
    // its cuts leave room.
    const trim = function (lo, hi, from, to) {
      if (hi - lo <= need || to - from >= need) return [lo, hi];
      const start = Math.min(Math.max((from + to - need) / 2, lo), hi - need);
      return [start, start + need];
    };
    items.forEach(function (it) {
      const d = it.drawn, A = it.area;
      [A.l, A.r] = trim(A.l, A.r, d.l, d.r);
      [A.t, A.b] = trim(A.t, A.b, d.t, d.b);
      const reach = [d.t - A.t, A.r - d.r, A.b - d.b, d.l - A.l].map(function (x) { return Math.max(0, x); });
      const before = (it.e.kvReach || [0, 0, 0, 0]).join();
      it.e.kvReach = reach;
      if (before !== reach.join()) Module.kvApplyReach(it.e);
      const z = String((coarse && reach.some(Boolean) ? 100000 : 0) + Number(it.e.kvLayer || 0));
      if (it.e.style.zIndex !== z) it.e.style.zIndex = z;
    });
  });
};

// A form's box: centred in the page at its design size, scaled down (never
// up) to fit the viewport, its proportions kept. 0 x 0: the whole page.
Module.kvPlace = function (e, w, h) {
  if (!w || !h) { e.style.left = '0'; e.style.top = '0'; e.style.width = '100%'; e.style.height = '100%'; e.kvSize = null; return; }
  e.kvSize = [w, h];
  if (Module.kvForms.indexOf(e) < 0) Module.kvForms.push(e);
  const scale = Math.min(1, window.innerWidth / w, window.innerHeight / h);
  e.style.width = w + 'px'; e.style.height = h + 'px';
  // A window shows nothing of its controls beyond its edges (the boat that
  // has left it, the arrows' letters).
  e.style.overflow = 'hidden';
  e.style.transformOrigin = '0 0';
  e.style.transform = 'scale(' + scale + ')';
  e.style.left = Math.floor((window.innerWidth - w * scale) / 2) + 'px';
  e.style.top = Math.floor((window.innerHeight - h * scale) / 2) + 'px';
  Module.kvRescale(scale);
  Module.kvReachSoon();
};
window.addEventListener('resize', function () {
  Module.kvForms.forEach(function (e) { if (e.kvSize) Module.kvPlace(e, e.kvSize[0], e.kvSize[1]); });
});
// A zoom or a move to another monitor changes devicePixelRatio, not always
// with a resize.
(function watchDensity() {
  const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
  const changed = function () {
    query.removeEventListener('change', changed);
    Module.kvRescale(Module.kvFit || 1);
    watchDensity();
  };
  query.addEventListener('change', changed);
})();

// Canvases: the program's pictures are kept at their own pixels in a
// canvas off the page, and each visible canvas is backed by as many device
// pixels as it covers, the picture's pixels scaled up whole, never blurred,
// as the desktop scales them at 2x.
Module.kvCanvases = new Set();
Module.kvDeviceScale = function () { return (Module.kvFit || 1) * (window.devicePixelRatio || 1); };
Module.kvRescale = function (fit) {
  Module.kvFit = fit;
  // Compared with the scale the canvases were last backed at: a zoom
  // changes devicePixelRatio before anything here is called.
  if (Module.kvBacked === Module.kvDeviceScale()) return;
  Module.kvBacked = Module.kvDeviceScale();
  Module.kvCanvases.forEach(function (el) {
    if (!el.isConnected) { Module.kvCanvases.delete(el); return; }
    Module.kvCanvasShow(el, 0, 0, el.kvSrc.width, el.kvSrc.height);
  });
  Module.kvEls.forEach(function (el) { if (el && el.kvTickMarks) Module.kvTicks(el); });
  // Vector pictures are played again at the new resolution.
  if (Module._kv_rescaled) Module._kv_rescaled();
};
// A canvas backed at the picture's own pixels is its own picture
// (kvSrc === el): the picture is put on it directly, without a second
// canvas and a copy, which took a tenth of the program's start. It gets a
// picture of its own once it is backed at another scale.
Module.kvOwnPicture = function (el) {
  if (el.kvSrc !== el) return;
  const src = document.createElement('canvas');
  src.width = el.width; src.height = el.height;
  src.getContext('2d').drawImage(el, 0, 0);
  el.kvSrc = src;
};
Module.kvCanvasShow = function (el, x, y, w, h) {
  Module.kvOwnPicture(el);
  const src = el.kvSrc, k = Module.kvDeviceScale();
  const bw = Math.max(1, Math.round(el.kvLogical[0] * k)), bh = Math.max(1, Math.round(el.kvLogical[1] * k));
  let whole = false;
  if (el.width !== bw || el.height !== bh) { el.width = bw; el.height = bh; whole = true; }
  const ctx = el.getContext('2d');
  ctx.imageSmoothingEnabled = false;
  const sx = bw / src.width, sy = bh / src.height;
  ctx.save();
  if (!whole) {
    // The changed picture pixels' device pixels, rounded outwards; the
    // whole picture drawn through that clip samples as a whole redraw does.
    const x0 = Math.floor(x * sx), y0 = Math.floor(y * sy);
    ctx.beginPath();
    ctx.rect(x0, y0, Math.ceil((x + w) * sx) - x0, Math.ceil((y + h) * sy) - y0);
    ctx.clip();
  }
  ctx.clearRect(0, 0, bw, bh);
  ctx.drawImage(src, 0, 0, src.width, src.height, 0, 0, bw, bh);
  ctx.restore();
};
// 1 when the rectangle was put; 0 when the canvas took a new size and the
// whole picture has to come again.
Module.kvCanvasPut = function (el, rgba, w, h, x, y, cw, ch, lw, lh) {
  // A density change some browser told no listener of shows at the next
  // drawing at the latest; once the program's handler has returned, as the
  // rescale plays vector pictures again and must not run inside it.
  if (Module.kvBacked !== undefined && Module.kvBacked !== Module.kvDeviceScale() && !Module.kvRescaling) {
    Module.kvRescaling = true;
    queueMicrotask(function () { Module.kvRescaling = false; Module.kvRescale(Module.kvFit || 1); });
  }
  if (!rgba || !w || !h) {
    Module.kvCanvases.delete(el);
    el.kvSrc = null; el.width = 0; el.height = 0;
    return 1;
  }
  let src = el.kvSrc;
  el.kvLogical = [lw, lh];
  const k = Module.kvDeviceScale();
  const direct = Math.max(1, Math.round(lw * k)) === w && Math.max(1, Math.round(lh * k)) === h;
  if (!src || src.width !== w || src.height !== h) {
    if (direct) {
      src = el.kvSrc = el;
      el.width = w; el.height = h;
    } else {
      src = el.kvSrc = document.createElement('canvas');
      src.width = w; src.height = h;
    }
    Module.kvCanvases.add(el);
    if (x !== 0 || y !== 0 || cw !== w || ch !== h) return 0;
  } else if (src === el && !direct) {
    Module.kvOwnPicture(el);
    src = el.kvSrc;
  }
  if (cw > 0 && ch > 0) {
    // (putImageData reads the bytes at once: a view of the module's memory will do.)
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, cw * ch * 4);
    src.getContext('2d').putImageData(new ImageData(bytes, cw, ch), x, y);
    if (src !== el) Module.kvCanvasShow(el, x, y, cw, ch);
  }
  return 1;
};

Module.kvAnnounce = function (message) {
  const live = document.getElementById('kv-live');
  // Emptied first, so the same words said twice are said twice; of the
  // messages of one moment (the end of a run gives its velocity as the
  // velocity and as the run's result) only the last is said.
  live.textContent = '';
  clearTimeout(Module.kvAnnouncing);
  Module.kvAnnouncing = setTimeout(function () { live.textContent = message; }, 50);
};

Module.kvAudio = null;
Module.kvSource = null;
// The page's audio context, running; null where the browser has none.
Module.kvAudioContext = function () {
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return null;
  // A context closed under the page or interrupted (Safari's, when another
  // app takes the audio session) plays nothing again: the sound gets a new one.
  const old = Module.kvAudio;
  if (old && (old.state === 'closed' || old.state === 'interrupted')) {
    if (old.state !== 'closed') old.close().catch(function () {});
    Module.kvAudio = null;
  }
  if (!Module.kvAudio) Module.kvAudio = new AudioContextClass();
  if (Module.kvAudio.state === 'suspended') Module.kvAudio.resume();
  return Module.kvAudio;
};
Module.kvPlay = function (samples, frames, channels, rate) {
  Module.kvStopSound();
  const ctx = Module.kvAudioContext();
  if (!ctx) return;
  const buffer = ctx.createBuffer(channels, frames, rate);
  for (let c = 0; c < channels; c++) {
    const out = buffer.getChannelData(c);
    for (let i = 0; i < frames; i++) out[i] = samples[i * channels + c] / 32768;
  }
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.connect(ctx.destination);
  source.start();
  Module.kvSource = source;
  // A press on a picture changes nothing a screen reader follows: without
  // a word, Enter on the speaker seems lost until the recording is heard.
  Module.kvAnnounce('Přehrává se');
};
Module.kvStopSound = function () {
  if (Module.kvSource) { try { Module.kvSource.stop(); } catch (e) {} Module.kvSource = null; }
};

Module.kvEnd = function () {
  Module.kvEnded = true;
  Object.keys(Module.kvTimers).forEach(function (id) { clearTimeout(Module.kvTimers[id]); });
  Module.kvTimers = {};
  Module.kvStopSound();
  if (Module.kvAudio) {
    if (Module.kvAudio.state !== 'closed') Module.kvAudio.close().catch(function () {});
    Module.kvAudio = null;
  }
  const page = Module.kvEls[0];
  while (page.firstChild) page.removeChild(page.firstChild);
  document.getElementById('kv-live').textContent = '';
  // The program has ended as the desktop's does; a pupil at a board or a
  // tablet, who cannot start it again, has one button that does (a reload:
  // the page starts afresh, from the file or the site's offline copy).
  const again = document.getElementById('kv-again');
  if (again) { again.hidden = false; again.focus({ preventScroll: true }); }
};
document.getElementById('kv-again').addEventListener('click', function () { location.reload(); });

// The program's resources, carried in the page as base64 blocks, under
// their paths /res/TYPE/NAME (kvResources); then the embedded faces under the names the forms
// use. First in the list: the runtime runs its pre-run steps in reverse
// order, and the files must be in place before anything reads them. A
// recording comes later in the page (embed_resources.py): its place, as
// many zero bytes, is what the program finds at start (kvFillLater).
Module.kvBytes = function (base64) {
  // The browser's own decoder where it has one (2025's engines): a tenth
  // of the time of the loop below.
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
};
// A recording's samples from their prediction's misses (embed_resources.py,
// predicted): `layout` is "OFFSET,COUNT,CHANNELS" of the 16-bit samples, low
// bytes first, then high bytes. A layout that does not fit the bytes throws.
Module.kvPredicted = {};
// The site's recordings are files of their own beside the page (their
// paths relative to it), fetched when they are filled in.
Module.kvFetched = {};
Module.kvUnpredict = function (bytes, layout) {
  const [at, count, channels] = layout.split(',').map(Number);
  if (![at, count, channels].every(Number.isSafeInteger) || at < 0 || count < 0 || channels < 1 || at + 2 * count > bytes.length)
    throw new Error('a damaged recording');
  const out = bytes.slice();
  const samples = new Int16Array(count);
  for (let i = 0; i < count; i++) {
    const a = i >= channels ? samples[i - channels] : 0;
    const b = i >= 2 * channels ? samples[i - 2 * channels] : 0;
    // The Int16Array wraps the sum as the encoder's 16 bits did.
    samples[i] = (bytes[at + i] | bytes[at + count + i] << 8) + 2 * a - b;
    out[at + 2 * i] = samples[i] & 0xFF;
    out[at + 2 * i + 1] = samples[i] >> 8 & 0xFF;
  }
  return out;
};
// The resources by their paths, as the program reads them (ResourceStore.cpp):
// no file system is started for them.
Module.kvResources = {};
Module.kvPut = function (path, bytes) { Module.kvResources[path] = bytes; };
Module.preRun = Module.preRun || [];
Module.preRun.unshift(function () {
  document.querySelectorAll('script[data-kv-path]').forEach(function (block) {
    const path = block.dataset.kvPath;
    block.remove();
    if (block.dataset.kvPcm16) Module.kvPredicted[path] = block.dataset.kvPcm16;
    if (block.dataset.kvHref) Module.kvFetched[path] = block.dataset.kvHref;
    Module.kvPut(path, 'kvLater' in block.dataset ? new Uint8Array(Number(block.dataset.kvSize) || 0) : Module.kvBytes(block.textContent));
  });
  addRunDependency('kv-fonts');
  const faces = [
    ['Kvarlet Sans', 'KvarletSans-Regular.ttf', 'normal'],
    ['Kvarlet Sans', 'KvarletSans-Bold.ttf', 'bold'],
  ];
  Promise.all(faces.map(function (f) {
    const bytes = Module.kvResources['/res/fonts/' + f[1]];
    if (!bytes) return Promise.reject(new Error(f[1] + ' is not in the page'));
    const face = new FontFace(f[0], bytes, { weight: f[2] });
    document.fonts.add(face);
    return face.load();
  })).catch(function (e) { console.warn('kvarlet: a font did not load: ' + e); })
    .then(function () { removeRunDependency('kv-fonts'); });
});

// The recordings, inflated once the first frame is shown (or at the first
// pointer on or focus of a pressable picture, the speaker, if sooner): into
// the place the program took for them at start, and kvResources; then
// the events held meanwhile (kvEvent) reach the program.
Module.kvFillLater = function () {
  if (Module.kvFilling) return;
  Module.kvFilling = true;
  const fill = function () {
    const pieces = {};
    document.querySelectorAll('script[data-kv-fill]').forEach(function (block) {
      (pieces[block.dataset.kvFill] = pieces[block.dataset.kvFill] || []).push(block.textContent);
      block.remove();
    });
    const packed = {};
    Object.keys(pieces).forEach(function (path) {
      packed[path] = Promise.resolve().then(function () { return Module.kvBytes(pieces[path].join('')); });
    });
    Object.keys(Module.kvFetched).forEach(function (path) {
      packed[path] = fetch(Module.kvFetched[path]).then(function (r) {
        if (!r.ok) throw new Error('the server answered ' + r.status);
        return r.arrayBuffer();
      }).then(function (b) { return new Uint8Array(b); });
    });
    // Whatever fails (a damaged block, a missing file, a browser without
    // the inflater), the held events go on: the program then finds no
    // recording.
    Promise.all(Object.keys(packed).map(function (path) {
      return packed[path].then(function (bytes) {
        // A server that marks a .gz file as gzip-encoded has the browser
        // inflate it already: then it is the recording's RIFF file.
        if (bytes[0] !== 0x1F || bytes[1] !== 0x8B) {
          if (String.fromCharCode.apply(null, bytes.subarray(0, 4)) !== 'RIFF') throw new Error('neither gzip nor a RIFF file');
          return bytes.buffer;
        }
        if (typeof DecompressionStream === 'undefined') throw new Error('this browser cannot inflate it');
        return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      }).then(function (inflated) {
        const layout = Module.kvPredicted[path];
        const bytes = layout ? Module.kvUnpredict(new Uint8Array(inflated), layout) : new Uint8Array(inflated);
        if (Module.kvEnded) return;
        const at = Module.ccall('kv_resource_place', 'number', ['string', 'number'], [path.replace(/^\/res\//, ''), bytes.length]);
        if (at) HEAPU8.set(bytes, at);
        Module.kvPut(path, bytes);
      }).catch(function (e) { console.warn('kvarlet: ' + path + ' was not filled in: ' + e); });
    })).then(Module.kvRelease);
  };
  // The blocks after the program's script may still be on their way.
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', fill); else fill();
};
// After the first frame is painted: the parser's end (DOMContentLoaded)
// comes before that paint, and the recording's decoding there delayed it.
Module.kvFirstFrame = function () {
  const painted = function () { requestAnimationFrame(function () { setTimeout(Module.kvFillLater, 0); }); };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', painted); else painted();
};
['pointerover', 'focusin'].forEach(function (kind) {
  window.addEventListener(kind, function (ev) {
    if (ev.target && ev.target.getAttribute && ev.target.getAttribute('role') === 'button' && ev.target.tagName === 'CANVAS') Module.kvFillLater();
  });
});

// The site (a page with a web app manifest, on a secure origin) keeps itself
// for offline use through its service worker; the single file needs none.
if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .catch(function (e) { console.warn('kvarlet: no offline copy: ' + e); });
  });
}
