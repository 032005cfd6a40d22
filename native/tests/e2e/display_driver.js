// Drives the customer display windows of the real interface from inside the till window and
// prints the outcome as one line "E2E {json}". The test puts the case before this script:
// window.__DISPLAY_CASE__ = { settings, expectWindow, moveTo, unplug }.
(() => {
  const host = window.__TARVO_HOST__;
  const scenario = window.__DISPLAY_CASE__;
  if (!host || !scenario || host.windowLabel !== 'main') return;
  // Before the interface reads its settings.
  localStorage.setItem('caisse.customer-display', JSON.stringify(scenario.settings));
  const call = (command, args) => host.invoke(command, args);
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (predicate, ms) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (await predicate()) return true;
    return false;
  };
  const windows = () => call('plugin:window|get_all_windows');
  const focused = (label) => call('plugin:window|is_focused', { label });
  window.addEventListener('load', async () => {
    const out = {};
    try {
      await call('plugin:window|set_focus', { label: 'main' });
      out.tillFocusedFirst = await until(() => focused('main'), 3000);
      if (scenario.expectWindow) {
        out.opened = await until(async () => (await windows()).includes('customer-display')
          && call('plugin:window|is_visible', { label: 'customer-display' }), 10000);
        const label = 'customer-display';
        out.decorated = await call('plugin:window|is_decorated', { label });
        out.closable = await call('plugin:window|is_closable', { label });
        out.position = await call('plugin:window|outer_position', { label });
        out.size = await call('plugin:window|inner_size', { label });
        await sleep(500);
        out.above = await call('plugin:window|is_always_on_top', { label });
        out.tillFocused = await focused('main');
        out.displayFocused = await focused(label);
        if (scenario.moveTo) {
          // A move of the window is kept for the next start.
          await call('plugin:window|set_position', { label, ...scenario.moveTo });
          await until(() => JSON.parse(localStorage.getItem('caisse.customer-display.window') ?? 'null')?.x === scenario.moveTo.x, 3000);
          out.savedGeometry = JSON.parse(localStorage.getItem('caisse.customer-display.window') ?? 'null');
        }
        if (scenario.unplug) {
          // The test takes the second monitor away, then gives it back.
          const present = async () => (await windows()).includes(label);
          console.log('E2E-UNPLUG');
          out.closedWhenUnplugged = await until(async () => !(await present()), 10000);
          console.log('E2E-REPLUG');
          out.backWhenReplugged = await until(async () => (await present()) && call('plugin:window|is_visible', { label }), 10000);
          out.positionAfterReplug = await call('plugin:window|outer_position', { label });
        }
      } else {
        await sleep(7000);  // two checks and more
      }
      out.windows = await windows();
    } catch (error) {
      out.failure = String(error && error.message);
    }
    console.log('E2E ' + JSON.stringify(out));
    console.log('E2E-SHOT');
    // WebKit writes local storage to disk a moment after a change; a kept move needs it there.
    await sleep(scenario.moveTo ? 3000 : 300);
    await call('plugin:window|destroy', { label: 'main' });
  });
})();
