// Starts the page's service worker (service_worker.js), which keeps the page's
// files so that it starts and plays without the server, and lets the page be
// installed as an app. Browsers allow one only on https: or localhost.
// Started after the page's own files have come, so as not to fetch them twice.

export function keepPageOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service_worker.js').catch(() => {
    // Without it the page plays as before; it only needs the server to start.
  });
}
