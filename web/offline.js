// Starts the page's service worker (service_worker.js), which keeps the page's
// files so that it starts and plays without the server, and lets the page be
// installed as an app. Browsers allow one only on https: or localhost.
// Started when the page is idle, once the program runs and has drawn its
// first screen: its fetches would otherwise compete with the page's own.

export function keepPageOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const register = () =>
    navigator.serviceWorker.register('service_worker.js').catch(() => {
      // Without it the page plays as before; it only needs the server to start.
    });
  if ('requestIdleCallback' in window) requestIdleCallback(register, { timeout: 2000 });
  else setTimeout(register, 1000);
}
