// Starts the program once the page has been read; and, for the next visit, keeps the site for
// use without a network (sw.js).
TolvaneEditor({wasmBinary: (() => {
  const text = atob(TolvaneProgram);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
})()});
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Served where a worker may not run (a plain file): the page works, just not offline.
    });
  });
}
