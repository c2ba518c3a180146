// The engine's message boxes on the page (web_box_page.cpp): the box's own
// picture at its own size over the middle of the game's, in a dialog that
// names its caption and text. While one is open a press on it and Return,
// Space, Esc, Tab (Shift+Tab) and the arrow keys are the box's, as on the
// desktop (BoxButtonSet); the browser's own keys stay the browser's. For
// assistive technology the picture is a toolbar whose fallback content holds
// a named button for each of the box's, the engine's focused one its active
// descendant; pressing one of those presses the box's.
'use strict';
globalThis.vomarinBoxes = (() => {
  const kKeys = { Enter: 13, NumpadEnter: 13, Space: 32, Escape: 27, Tab: 9,
                  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };
  const $ = (id) => document.getElementById(id);
  let engine = null;
  let isOpen = false;
  let focusBefore = null;

  function draw(picture, argb, w, h) {
    if (picture.width !== w || picture.height !== h) {
      picture.width = w;
      picture.height = h;
    }
    picture.style.width = `${w}px`;
    picture.style.height = `${h}px`;
    const ctx = picture.getContext('2d');
    const image = ctx.createImageData(w, h);
    const d = image.data;
    for (let i = 0, j = 0; i < w * h; ++i, j += 4) {
      const c = argb[i];
      d[j] = (c >>> 16) & 255;
      d[j + 1] = (c >>> 8) & 255;
      d[j + 2] = c & 255;
      d[j + 3] = 255;
    }
    ctx.putImageData(image, 0, 0);
  }

  function show(module, argb, w, h, caption, text, labels, focus) {
    engine = module;
    const picture = $('box-picture');
    draw(picture, argb, w, h);
    $('box-caption').textContent = caption;
    $('box-text').textContent = text;
    if (picture.childElementCount !== labels.length ||
        labels.some((l, i) => picture.children[i].textContent !== l)) {
      picture.replaceChildren(...labels.map((label, i) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.id = `box-button-${i}`;
        b.tabIndex = -1;
        b.textContent = label;
        b.addEventListener('click', () => { if (isOpen && engine) engine._vomarin_web_box_button(i); });
        return b;
      }));
    }
    picture.setAttribute('aria-activedescendant', `box-button-${focus}`);
    picture.dataset.focus = labels[focus];
    if (!isOpen) {
      isOpen = true;
      focusBefore = document.activeElement;
      $('box').hidden = false;
      picture.focus();
      if (globalThis.vomarinReader) vomarinReader.say(`${caption}: ${text}`);
    }
  }

  function hide() {
    if (!isOpen) return;
    isOpen = false;
    $('box').hidden = true;
    if (focusBefore && focusBefore.isConnected && focusBefore.focus) focusBefore.focus();
    focusBefore = null;
  }

  // Before the page's game keys (player.js): the box's keys never reach the game.
  window.addEventListener('keydown', (e) => {
    if (!isOpen || !engine || e.ctrlKey || e.altKey || e.metaKey) return;
    const vk = kKeys[e.code];
    if (vk === undefined) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    engine._vomarin_web_box_key(vk, e.shiftKey ? 1 : 0);
  }, true);

  document.addEventListener('DOMContentLoaded', () => {
    const picture = $('box-picture');
    picture.addEventListener('pointerdown', (e) => {
      if (!isOpen || !engine) return;
      e.preventDefault();
      picture.focus();
      const r = picture.getBoundingClientRect();
      engine._vomarin_web_box_click(Math.floor((e.clientX - r.left) * picture.width / r.width),
                                    Math.floor((e.clientY - r.top) * picture.height / r.height));
    });
    picture.addEventListener('contextmenu', (e) => e.preventDefault());
  });

  return { show, hide, get open() { return isOpen; } };
})();
