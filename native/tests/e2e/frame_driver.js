// Frames a page of another origin (the test's loopback server) in the till window. The framed
// page reaches the bridge's message handler, as every frame does, and tries commands with it;
// it reports what it got to the till's page, which adds its own calls and prints one line
// "E2E {json}" for the test.
(() => {
  const host = window.__TARVO_HOST__;
  const frameCase = window.__FRAME_CASE__;
  if (!host || host.windowLabel !== 'main' || !frameCase) return;
  const refusal = (promise) => promise.then((v) => ({ ok: true, value: v }), (e) => ({ ok: false, error: String(e.message) }));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  window.addEventListener('load', async () => {
    const out = {};
    try {
      let heard = 0;
      await host.listen('frame:probe', () => { heard += 1; });
      const report = new Promise((resolve) => {
        window.addEventListener('message', (e) => { if (e.origin === frameCase.origin) resolve(e.data); });
      });
      const frame = document.createElement('iframe');
      frame.src = frameCase.page;
      document.body.appendChild(frame);
      out.frame = await Promise.race([report, sleep(30000).then(() => 'no report from the frame')]);
      await sleep(500);
      out.heard = heard;
      out.lan = await refusal(host.invoke('lan_display_status'));
      out.version = await refusal(host.invoke('plugin:app|version'));
      out.write = await refusal(host.invoke('plugin:fs|write_file', { path: 'own.txt', baseDir: 'download', data: btoa('own') }));
    } catch (error) {
      out.failure = String(error && error.message);
    }
    console.log('E2E ' + JSON.stringify(out));
    await host.invoke('plugin:window|destroy', { label: 'main' });
  });
})();
