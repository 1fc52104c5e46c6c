// The page side of the browser backend: the root element, the form boxes'
// placement, the controls' events, the embedded fonts, the live region and
// the sound. Runs before the program; the program starts once the fonts
// are ready, so that labels measure their text in the right face.
Module.kvEls = [document.getElementById('kv-page')];
Module.kvTimers = {};
Module.kvForms = [];

// The state of the named controls (see platform/Trace.h), for the tests.
Module.kvTrace = function (names) { return Module.ccall('kv_trace', 'string', ['string'], [names.join(',')]); };

Module.kvEvent = function (id, kind, x, y) {
  if (!Module.kvEnded) Module._kv_page_event(id, kind, x | 0, y | 0);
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
      const to = Math.min(Number(e.max), Math.max(Number(e.min), Number(e.value) + (ev.key === 'PageUp' ? e.kvPage : -e.kvPage)));
      if (to !== Number(e.value)) { e.value = String(to); e.dispatchEvent(new Event('input')); }
    });
  }
  const at = function (ev) {
    const r = e.getBoundingClientRect();
    const sx = r.width ? e.offsetWidth / r.width : 1, sy = r.height ? e.offsetHeight / r.height : 1;
    return [Math.floor((ev.clientX - r.left) * sx), Math.floor((ev.clientY - r.top) * sy)];
  };
  if (kind === 2) {
    // A canvas sees the mouse's presses and releases themselves; its click
    // event is the same press again, sent only to the windowless pictures,
    // which have no press of their own.
    e.addEventListener('click', function () { Module.kvEvent(id, 8, 0, 0); });
    e.addEventListener('mousemove', function (ev) { const p = at(ev); Module.kvEvent(id, 3, p[0], p[1]); });
    e.addEventListener('mousedown', function (ev) { if (ev.button === 0) { const p = at(ev); Module.kvEvent(id, 4, p[0], p[1]); } });
    e.addEventListener('mouseup', function (ev) { if (ev.button === 0) { const p = at(ev); Module.kvEvent(id, 5, p[0], p[1]); } });
    e.addEventListener('mouseleave', function () { Module.kvEvent(id, 6, 0, 0); });
    // A canvas made a button (role set by the accessibility layer) is
    // pressed from the keyboard too.
    e.addEventListener('keydown', function (ev) {
      if ((ev.key === 'Enter' || ev.key === ' ') && e.getAttribute('role') === 'button') {
        ev.preventDefault(); Module.kvEvent(id, 1, 0, 0);
      }
    });
  }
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
  // Vector pictures are played again at the new resolution.
  if (Module._kv_rescaled) Module._kv_rescaled();
};
Module.kvCanvasShow = function (el, x, y, w, h) {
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
  if (!src || src.width !== w || src.height !== h) {
    src = el.kvSrc = document.createElement('canvas');
    src.width = w; src.height = h;
    Module.kvCanvases.add(el);
    if (x !== 0 || y !== 0 || cw !== w || ch !== h) return 0;
  }
  if (cw > 0 && ch > 0) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, cw * ch * 4).slice();
    src.getContext('2d').putImageData(new ImageData(bytes, cw, ch), x, y);
    Module.kvCanvasShow(el, x, y, cw, ch);
  }
  return 1;
};

Module.kvAnnounce = function (message) {
  const live = document.getElementById('kv-live');
  // Emptied first, so the same words said twice are said twice.
  live.textContent = '';
  setTimeout(function () { live.textContent = message; }, 50);
};

Module.kvAudio = null;
Module.kvSource = null;
Module.kvPlay = function (samples, frames, channels, rate) {
  Module.kvStopSound();
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return;
  // A context closed under the page or interrupted (Safari's, when another
  // app takes the audio session) plays nothing again: the sound gets a new one.
  const old = Module.kvAudio;
  if (old && (old.state === 'closed' || old.state === 'interrupted')) {
    if (old.state !== 'closed') old.close().catch(function () {});
    Module.kvAudio = null;
  }
  if (!Module.kvAudio) Module.kvAudio = new AudioContextClass();
  const ctx = Module.kvAudio;
  const buffer = ctx.createBuffer(channels, frames, rate);
  for (let c = 0; c < channels; c++) {
    const out = buffer.getChannelData(c);
    for (let i = 0; i < frames; i++) out[i] = samples[i * channels + c] / 32768;
  }
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  source.connect(ctx.destination);
  if (ctx.state === 'suspended') ctx.resume();
  source.start();
  Module.kvSource = source;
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
};

// The program's resources, carried in the page as base64 blocks, into the
// file system at /res; then the embedded faces under the names the forms
// use. First in the list: the runtime runs its pre-run steps in reverse
// order, and the files must be in place before anything reads them.
Module.preRun = Module.preRun || [];
Module.preRun.unshift(function () {
  const put = function (path, bytes) {
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, bytes);
  };
  document.querySelectorAll('script[data-kv-path]').forEach(function (block) {
    const text = atob(block.textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const path = block.dataset.kvPath;
    block.remove();
    if (!('kvGzip' in block.dataset)) { put(path, bytes); return; }
    if (typeof DecompressionStream === 'undefined') {
      console.warn('kvarlet: this browser cannot inflate ' + path + '; the program runs without it');
      return;
    }
    addRunDependency(path);
    new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
      .then(function (inflated) { put(path, new Uint8Array(inflated)); })
      .catch(function (e) { console.warn('kvarlet: ' + path + ' did not inflate: ' + e); })
      .then(function () { removeRunDependency(path); });
  });
  addRunDependency('kv-fonts');
  const faces = [
    ['Kvarlet Sans', 'KvarletSans-Regular.ttf', 'normal'],
    ['Kvarlet Sans', 'KvarletSans-Bold.ttf', 'bold'],
  ];
  Promise.all(faces.map(function (f) {
    const bytes = FS.readFile('/res/fonts/' + f[1]);
    const face = new FontFace(f[0], bytes, { weight: f[2] });
    document.fonts.add(face);
    return face.load();
  })).catch(function (e) { console.warn('kvarlet: a font did not load: ' + e); })
    .then(function () { removeRunDependency('kv-fonts'); });
});
