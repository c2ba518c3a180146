// The page's live region (#reader, a log): what the player reads, as the
// engine's text hook records it (web_live_text.cpp): each message as it is
// shown, each choice with its items, the text typed into the input box, and
// the engine's boxes. A screen reader speaks each line as it arrives; the
// region keeps the last hundred.
'use strict';
globalThis.vomarinReader = (() => {
  const kKept = 100;
  const region = () => document.getElementById('reader');

  function say(text) {
    const log = region();
    if (!log || !text) return;
    const p = document.createElement('p');
    p.textContent = text;
    log.append(p);
    while (log.childElementCount > kKept) log.firstElementChild.remove();
  }

  // One JSON line of the text hook.
  function line(json) {
    let record;
    try {
      record = JSON.parse(json);
    } catch (e) {
      return;
    }
    if (record.kind === 'menu') say(`Choices: ${(record.items || []).join(' / ')}`);
    else if (record.kind === 'input') say(`Typed: ${record.text}`);
    else say(record.text);
  }

  function clear() {
    const log = region();
    if (log) log.replaceChildren();
  }

  return { line, say, clear };
})();
