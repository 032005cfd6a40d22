// Drives the whole application from inside its own windows and prints the outcome as one line
// "E2E {json}" on standard output; the test reads it.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host) return;
  const report = (line) => console.log(line);
  const refusal = (promise) => promise.then((v) => ({ ok: true, value: v }), (e) => ({ ok: false, error: String(e.message) }));
  const waitFor = (predicate) => new Promise((resolve) => {
    const tick = () => (predicate() ? resolve() : setTimeout(tick, 20));
    tick();
  });
  const nextEvent = (name) => new Promise((resolve) => { host.listen(name, (e) => resolve(e.payload)); });

  if (host.windowLabel === 'customer-display') {
    window.addEventListener('load', async () => {
      await host.listen('till:hello', async (e) => {
        await host.emitTo('main', 'display:got', {
          hello: e.payload,
          version: await refusal(host.invoke('plugin:app|version')),
          setSize: await refusal(host.invoke('plugin:window|set_size', { width: 10, height: 10 })),
          emit: await refusal(host.invoke('plugin:event|emit', { event: 'x' })),
          locale: await refusal(host.invoke('plugin:os|locale')),
          lan: await refusal(host.invoke('lan_display_status')),
          tillOnly: Object.fromEntries(await Promise.all(
            ['generate_terminal_key', 'terminal_public_key', 'has_terminal_key', 'delete_terminal_key', 'sign_entry_hash',
             'retry_update_now'].map(async (command) =>
              [command, await refusal(host.invoke(command, { terminalId: 't1', entryHashHex: 'ab' }))]))),
        });
      });
      // Listens to its close requests but may not answer them: its window must close all the same.
      await host.listen('window:close-requested', (e) => {
        if (e.payload.label === host.windowLabel) void host.emitTo('main', 'display:close-asked', e.payload);
      });
      await host.emitTo('main', 'display:ready', { label: host.windowLabel });
    });
    return;
  }
  if (host.windowLabel !== 'main') return;
  // Main answers its close requests: it says it asks, then stays or closes as told.
  let closeAnswer = 'stay';
  let closeAnswered = () => {};
  const answerClose = (id, answer) => refusal(host.invoke('plugin:window|answer_close_request', { id, answer }));
  // The till's own display manager, started by a part of the page loaded on demand, closes any
  // display window once while the display is off in its settings: a window it closed before its
  // page came up is opened again, a few times at most.
  const destroyedWindow = (label) => new Promise((resolve) => {
    host.listen('window:destroyed', (e) => { if (e.payload.label === label) resolve(e.payload); });
  });
  const openDisplay = async () => {
    for (let attempt = 1; ; attempt += 1) {
      const created = nextEvent('window:created');
      const ready = nextEvent('display:ready');
      const closed = destroyedWindow('customer-display');
      const create = await refusal(host.invoke('plugin:webview|create_webview_window', {
        options: { label: 'customer-display', url: 'customer-display.html?screen=1', title: 'Display',
                   x: 700, y: 40, width: 480, height: 320, decorations: false, focus: false, skipTaskbar: true },
      }));
      const outcome = await Promise.race([ready.then((payload) => ({ payload })), closed.then(() => null)]);
      if (outcome || attempt === 3) return { create, created: await created, ready: outcome?.payload };
    }
  };
  window.addEventListener('load', async () => {
    const out = { protocol: location.protocol, platform: host.platform, inHost: host.inHost };
    await host.listen('window:close-requested', async (e) => {
      if (e.payload.label !== 'main') return;
      const asking = await answerClose(e.payload.id, 'asking');
      if (closeAnswer === 'stay') await new Promise((r) => setTimeout(r, 3500));  // past the host's wait for an acknowledgement
      closeAnswered({ id: e.payload.id, asking, final: await answerClose(e.payload.id, closeAnswer) });
    });
    try {
      out.initial = {
        size: await host.invoke('plugin:window|inner_size'),
        position: await host.invoke('plugin:window|outer_position'),
      };
      await waitFor(() => document.getElementById('root')?.childElementCount > 0);
      out.rendered = document.getElementById('root').textContent;
      try { eval('1'); out.evalBlocked = false; } catch { out.evalBlocked = true; }
      out.frontendReady = [await refusal(host.invoke('frontend_ready')), await refusal(host.invoke('frontend_ready', { any: 1 }))];
      out.unknown = await refusal(host.invoke('FRONTEND_READY'));
      out.version = await refusal(host.invoke('plugin:app|version'));
      out.monitors = await host.invoke('plugin:window|available_monitors');
      out.primary = await host.invoke('plugin:window|primary_monitor');
      out.current = await host.invoke('plugin:window|current_monitor', { label: 'main' });
      out.menu = await refusal(host.invoke('plugin:menu|new'));
      out.retryUpdate = await refusal(host.invoke('retry_update_now'));
      out.updateCheck = await refusal(host.invoke('plugin:updater|check'));
      let mainGotHello = false;
      await host.listen('till:hello', () => { mainGotHello = true; });
      // The display window's web process starts while the LAN server listens: it must not keep
      // the listener, so that the port binds again once the server stops.
      const lanKey = 'e2e-display-key-'.padEnd(40, 'x');
      const lanFirst = await refusal(host.invoke('lan_display_start', { secret: lanKey, port: 0 }));
      Object.assign(out, await openDisplay());
      await host.invoke('lan_display_stop');
      const lanAgain = await refusal(host.invoke('lan_display_start', { secret: lanKey, port: lanFirst.value?.port }));
      await host.invoke('lan_display_stop');
      out.lanRebind = { first: lanFirst, again: lanAgain };
      out.windows = await host.invoke('plugin:window|get_all_windows');
      out.displayAbove = await refusal(host.invoke('plugin:window|is_always_on_top', { label: 'customer-display' }));
      out.displayDecorated = await refusal(host.invoke('plugin:window|is_decorated', { label: 'customer-display' }));
      out.duplicate = await (async () => {
        const failed = nextEvent('window:error');
        await host.invoke('plugin:webview|create_webview_window', { options: { label: 'customer-display', url: 'customer-display.html' } });
        return failed;
      })();
      // Identification windows: raised only without a title bar; closing one changes nothing else.
      const levels = {};
      for (const [label, decorations] of [['identify-1', true], ['identify-2', false]]) {
        const made = nextEvent('window:created');
        await host.invoke('plugin:webview|create_webview_window', {
          options: { label, url: 'customer-display.html', width: 200, height: 120, x: 40, y: 600, decorations },
        });
        await made;
        levels[label] = await host.invoke('plugin:window|is_always_on_top', { label });
      }
      out.identifyAbove = levels;
      const gone = nextEvent('window:destroyed');
      await host.invoke('plugin:window|close', { label: 'identify-1' });
      out.closedAlone = await gone;
      out.windowsAfterClose = await host.invoke('plugin:window|get_all_windows');
      const got = nextEvent('display:got');
      await host.emitTo('customer-display', 'till:hello', { n: 1 });
      out.display = await got;
      await new Promise((r) => setTimeout(r, 200));
      out.mainGotHello = mainGotHello;

      // A close request of main waits for its page; the page said it asks, so it stays open.
      const answered = new Promise((resolve) => { closeAnswered = resolve; });
      await host.invoke('plugin:window|close', { label: 'main' });
      out.mainClose = await answered;
      out.windowsAfterStay = await host.invoke('plugin:window|get_all_windows');
      out.staleAnswer = await answerClose(out.mainClose.id, 'close');
      out.badAnswer = await answerClose(out.mainClose.id, 'maybe');

      // The display's page cannot answer: its window closes after the wait.
      const displayAsked = nextEvent('display:close-asked');
      const displayGone = nextEvent('window:destroyed');
      await host.invoke('plugin:window|close', { label: 'customer-display' });
      out.displayCloseAsked = await displayAsked;
      out.displayGone = await displayGone;
      out.reopened = (await openDisplay()).created;
    } catch (error) {
      out.failure = String(error && error.message);
    }
    report('E2E ' + JSON.stringify(out));
    report('E2E-SHOT');
    await host.invoke('plugin:window|set_size', { width: 1000, height: 700 });
    await host.invoke('plugin:window|set_position', { x: 30, y: 20 });
    closeAnswer = 'close';
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 1500);
  });
})();
