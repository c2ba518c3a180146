// Where the game's picture sits in the page, as the desktop places it in its
// window (platform/desktop/picture_scaling.cpp): fit, the largest size of the
// picture's shape (letterboxed); integer, the largest whole multiple, or fit
// when even one is too big; stretch, the whole window. Counted in the screen's
// own pixels, so a whole multiple stays one on a high-density screen. The
// filter is nearest (crisp) or smooth, and a whole multiple is drawn nearest
// whatever it says, so text stays crisp. Both are kept in the browser
// (localStorage), chosen on the page's menu or in the game's settings panel.
'use strict';
globalThis.vomarinScaling = (() => {
  const kModes = ['fit', 'integer', 'stretch'];
  const kFilters = ['nearest', 'smooth'];
  const kKeys = { mode: 'vomarin.scale-mode', filter: 'vomarin.filter' };
  const stored = (key, choices) => {
    try {
      const v = localStorage.getItem(key);
      return choices.includes(v) ? v : choices[0];
    } catch (e) {
      return choices[0];  // storage refused (a private window): the defaults
    }
  };
  const keep = (key, value) => {
    try { localStorage.setItem(key, value); } catch (e) { /* this visit only */ }
  };
  let mode = stored(kKeys.mode, kModes);
  let filter = stored(kKeys.filter, kFilters);
  let placed = null;

  // The picture's size in a window of bw x bh pixels.
  function size(bw, bh, w, h) {
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return { w: 0, h: 0 };
    if (mode === 'stretch') return { w: bw, h: bh };
    if (mode === 'integer') {
      const k = Math.min(Math.floor(bw / w), Math.floor(bh / h));
      if (k >= 1) return { w: w * k, h: h * k };
    }
    // The shapes compared in whole numbers, as the desktop does.
    if (bw * h <= bh * w) return { w: bw, h: Math.floor(bw * h / w) };
    return { w: Math.floor(bh * w / h), h: bh };
  }

  function place(canvas) {
    placed = canvas;
    const ratio = window.devicePixelRatio || 1;
    const s = size(Math.floor(window.innerWidth * ratio), Math.floor(window.innerHeight * ratio),
                   canvas.width, canvas.height);
    canvas.style.width = `${s.w / ratio}px`;
    canvas.style.height = `${s.h / ratio}px`;
    const whole = s.w > 0 && s.w % canvas.width === 0 && s.h % canvas.height === 0;
    canvas.style.imageRendering = filter === 'smooth' && !whole ? 'auto' : 'pixelated';
    canvas.dataset.scale = `${s.w}x${s.h}`;
  }

  function showChoices() {
    const m = document.getElementById('scale-mode'), f = document.getElementById('filter');
    if (m) m.value = mode;
    if (f) f.value = filter;
  }

  // A choice of the menu or of the game's settings panel.
  function set(newMode, newFilter) {
    if (kModes.includes(newMode)) keep(kKeys.mode, mode = newMode);
    if (kFilters.includes(newFilter)) keep(kKeys.filter, filter = newFilter);
    showChoices();
    if (placed) place(placed);
  }

  document.addEventListener('DOMContentLoaded', () => {
    showChoices();
    for (const [id, pick] of [['scale-mode', (v) => set(v, filter)], ['filter', (v) => set(mode, v)]]) {
      const select = document.getElementById(id);
      if (select) select.addEventListener('change', () => pick(select.value));
    }
  });
  showChoices();

  return {
    place,
    set,
    // The engine's options, so its settings panel starts from the page's choice.
    args: () => ['--scale-mode', mode, '--filter', filter],
    get mode() { return mode; },
    get filter() { return filter; },
  };
})();
