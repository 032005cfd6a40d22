// Sets a printer up from the printer settings as a shop owner would (a network address and a
// port per job, or a CUPS queue), runs the configured jobs (the code-table finder or the test
// receipt) and reports their status lines as one line "E2E {json}". The test fills in the
// configuration below.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  const config = __CONFIG__;
  const report = (line) => console.log(line);
  const byTestId = (id) => document.querySelector(`[data-testid="${id}"]`);
  const waitFor = (find, what) => new Promise((resolve, reject) => {
    const started = Date.now();
    const tick = () => {
      const found = find();
      if (found) resolve(found);
      else if (Date.now() - started > 20000) reject(new Error(`no ${what}`));
      else setTimeout(tick, 50);
    };
    tick();
  });
  const element = (id) => waitFor(() => byTestId(id), id);
  // React reads typed text from the input events that follow the native value setter.
  const type = async (id, text) => {
    const input = await element(id);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  // The first element of that test id whose text is `text` (or holds `text` when not exact).
  const click = async (id, text, exact = false) => {
    const matches = (node) => !text || (exact ? node.textContent.trim() === text : node.textContent.includes(text));
    const target = await waitFor(
      () => [...document.querySelectorAll(`[data-testid="${id}"]`)].find(matches),
      `${id} ${text ?? ''}`,
    );
    target.click();
  };
  // A status line once it says something other than the working text.
  const settledStatus = (id) => waitFor(() => {
    const text = byTestId(id)?.textContent;
    return text && text !== config.workingText ? text : null;
  }, `${id} outcome`);
  const run = async ({ button, port }) => {
    if (port !== undefined) await type('printer-port', String(port));
    await click(`printer-${button}`);
    return settledStatus(`printer-${button}-status`);
  };
  const chooseQueue = async (queue) => {
    await click('printer-queue');
    const option = await waitFor(() => [...document.querySelectorAll('[role="option"]')].find((node) => node.textContent === queue), `queue ${queue}`);
    option.click();
  };

  window.addEventListener('load', async () => {
    const out = {};
    try {
      await type('sign-in-email', config.email);
      await type('sign-in-password', config.password);
      await click('sign-in-submit');
      await click('pick-establishment', config.shop, true);
      await click('register-card', config.register);
      await element('top-bar');
      // The test job starts with the sample receipt only once the shop's details have arrived:
      // the receipt preview shows when they have, and they stay cached for the printer section.
      location.hash = '#/settings/ticket';
      await element('receipt-preview');
      location.hash = '#/settings/printer';
      await element('printer-settings');
      out.browserNote = Boolean(byTestId('printer-browser-note'));
      await click(`printer-link-${config.link}`);
      if (config.link === 'network') await type('printer-host', ' 127.0.0.1 ');
      else await chooseQueue(config.queue);
      out.statuses = [];
      for (const job of config.jobs) out.statuses.push(await run(job));
    } catch (error) {
      out.failure = String(error && error.message);
    }
    report('E2E ' + JSON.stringify(out));
    // Saved, the draft no longer holds the window open.
    byTestId('printer-save')?.click();
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 500);
  });
})();
