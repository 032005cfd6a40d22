// Plays one update case in the till window of a packaged release and prints each step as one
// line "E2E {json}". The till's own page is stopped at once, so that every host call comes
// from here; the case (window.__RELEASE_CASE__) is written in front of this script by the test.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  window.stop();
  const scenario = window.__RELEASE_CASE__;
  const report = (out) => console.log('E2E ' + JSON.stringify(out));
  const refusal = (promise) => promise.then((v) => ({ ok: true, value: v }), (e) => ({ ok: false, error: String(e.message) }));
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const close = () => host.invoke('plugin:window|close', { label: 'main' });

  // The interface's own path: check, install with progress, then restart.
  const updateFromTheInterface = async (version) => {
    let progress = 0;
    await host.listen('update-progress', (e) => {
      if (e.payload.event === 'Progress') progress += e.payload.data.chunkLength;
    });
    const offered = await refusal(host.invoke('plugin:updater|check'));
    const installed = offered.ok && offered.value
      ? await refusal(host.invoke('plugin:updater|download_and_install', { version: offered.value.version, channel: 'update-progress' }))
      : null;
    report({ phase: 'installed', version, offered, installed, progress, running: await host.invoke('plugin:app|version') });
    if (installed && installed.ok) await host.invoke('plugin:process|restart');  // never answers
    else await close();
  };

  // The boot-failure page's retry, left running while the till window closes.
  const closeDuringDownload = async (version) => {
    // Lines without the report prefix show only when a run overstays: they tell how far it got.
    // Two retries at once: the host takes them in either order, runs one and refuses the other
    // while it runs. Whichever answers first is the refused one (the running one answers only
    // once its download ends): awaiting the second alone would wait on the download when the
    // host took it first. Its check over loopback takes milliseconds, so a moment later the run
    // is downloading. Retries that keep ending at once are reported with the last answer, rather
    // than left to spin past the test's limit.
    const retries = [1, 2].map((n) => refusal(host.invoke('retry_update_now')).then((answer) => {
      console.log('release driver: retry ' + n + ' ' + JSON.stringify(answer));
      return answer;
    }));
    const running = (answer) => answer.error?.includes('UPDATE_ALREADY_RUNNING');
    let answer = await Promise.race(retries);
    for (let tries = 1; tries < 600 && !running(answer); tries += 1) {
      await pause(50);
      answer = await refusal(host.invoke('retry_update_now'));
      if (tries < 3) console.log('release driver: retry ' + JSON.stringify(answer));
    }
    if (!running(answer)) {
      report({ phase: 'no-retry-kept-running', version, last: answer });
      await close();
      return;
    }
    await pause(1500);
    report({ phase: 'closing', version });
    await close();
  };

  (async () => {
    console.log('release driver: playing ' + JSON.stringify(scenario));
    const version = await host.invoke('plugin:app|version');
    // The interface reports its boot; without that report the watchdog repairs after its wait.
    if (scenario.path !== 'watchdog') await host.invoke('frontend_ready');
    if (version !== scenario.from) {
      report({ phase: 'restarted', version });
      await close();
    } else if (scenario.path === 'interface') {
      await updateFromTheInterface(version);
    } else if (scenario.path === 'watchdog') {
      report({ phase: 'waiting', version });
    } else {
      await closeDuringDownload(version);
    }
  })().catch((error) => report({ failure: String(error && error.message) }));
})();
