// Reports where the till window opened, then moves and resizes it and closes it, so that the
// next start can tell whether it came back there. Prints "E2E {json}" like the other drivers.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  window.addEventListener('load', async () => {
    const out = {};
    try {
      out.initial = {
        size: await host.invoke('plugin:window|inner_size'),
        position: await host.invoke('plugin:window|outer_position'),
      };
    } catch (error) {
      out.failure = String(error && error.message);
    }
    console.log('E2E ' + JSON.stringify(out));
    await host.invoke('plugin:window|set_size', { width: 1000, height: 700 });
    await host.invoke('plugin:window|set_position', { x: 30, y: 20 });
    // The state is written a moment after the last move.
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 1500);
  });
})();
