// Start-up benchmark probe: once the interface has rendered and called frontend_ready (its
// first-render mark comes just before that call), asks frontend_ready once more and prints READY
// on the answer, then closes the till window so the process ends.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  const ready = () => host.invoke('frontend_ready').then(() => {
    console.log('READY');
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 300);
  });
  const rendered = (entries) => entries.getEntriesByName('tarvo:first-render').length > 0;
  if (rendered(performance)) return ready();
  new PerformanceObserver((entries, observer) => {
    if (!rendered(entries)) return;
    observer.disconnect();
    ready();
  }).observe({ type: 'mark' });
})();
