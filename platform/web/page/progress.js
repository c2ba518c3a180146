// The page's download progress in bytes, shown from the moment a game is
// opened to its first picture: the bytes that came over the network since
// (each finished response's transfer size; what the service worker or the
// browser's cache gave costs nothing), out of what the engine and the demo
// weigh compressed (sizes.json, which the build writes). A game from
// elsewhere weighs more than that: its bar then counts on without an end.
'use strict';

globalThis.vomarinProgress = (() => {
  const box = document.getElementById('progress');
  const bar = document.getElementById('progress-bar');
  const text = document.getElementById('progress-text');
  let expected = 0;
  fetch('sizes.json')
    .then((r) => (r.ok ? r.json() : {}))
    .then((sizes) => { expected = Object.values(sizes).reduce((a, b) => a + (Number(b) || 0), 0); })
    .catch(() => {});
  let since = null;
  let framesBefore = 0;  // the frames of a game played before on the page
  let observer = null;
  const frames = () => (globalThis.vomarinPage ? globalThis.vomarinPage.frames : 0);
  const state = { bytes: 0, largestShown: 0, total: 0, active: false };
  const mb = (n) => (n / 1e6).toFixed(1);

  function count() {
    let bytes = 0;
    for (const e of performance.getEntriesByType('resource'))
      if (e.startTime >= since) bytes += e.transferSize || 0;
    return bytes;
  }
  function show() {
    if (since === null) return;
    if (frames() > framesBefore) {
      end();
      return;
    }
    const bytes = count();
    state.bytes = bytes;
    state.largestShown = Math.max(state.largestShown, bytes);
    if (expected > 0 && bytes <= expected) {
      state.total = expected;
      bar.max = expected;
      bar.value = bytes;
      text.textContent = `Loading: ${mb(bytes)} of ${mb(expected)} MB`;
    } else {
      state.total = 0;
      bar.removeAttribute('value');
      text.textContent = `Loading: ${mb(bytes)} MB`;
    }
  }
  function end() {
    if (since === null) return;
    since = null;
    state.active = false;
    if (observer) observer.disconnect();
    observer = null;
    box.hidden = true;
  }
  function begin() {
    end();
    since = performance.now();
    framesBefore = frames();
    state.bytes = state.largestShown = 0;
    state.active = true;
    box.hidden = false;
    if (typeof PerformanceObserver === 'function') {
      observer = new PerformanceObserver(show);
      observer.observe({ type: 'resource' });
    }
    // The first picture ends it even when nothing more comes.
    const watch = () => {
      if (since === null) return;
      show();
      setTimeout(watch, 100);
    };
    watch();
  }
  return { begin, end, state };
})();
