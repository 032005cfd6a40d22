// Start-up benchmark probe: prints READY once frontend_ready has been answered, then closes
// the till window so the process ends.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  const ready = () => host.invoke('frontend_ready').then(() => {
    console.log('READY');
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 300);
  });
  if (document.readyState === 'complete') ready(); else window.addEventListener('load', ready);
})();
