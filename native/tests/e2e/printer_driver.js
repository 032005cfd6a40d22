// Sets a network printer up from the printer settings as a shop owner would, then prints the
// code-table finder and the test receipt to the printers the test listens as, and reports each
// status line as one line "E2E {json}". The test fills in the configuration below.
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
  const click = async (id, text) => {
    const target = await waitFor(
      () => [...document.querySelectorAll(`[data-testid="${id}"]`)].find((node) => !text || node.textContent.includes(text)),
      `${id} ${text ?? ''}`,
    );
    target.click();
  };
  // A status line once it says something other than the working text.
  const settledStatus = (id) => waitFor(() => {
    const text = byTestId(id)?.textContent;
    return text && text !== config.workingText ? text : null;
  }, `${id} outcome`);
  const printTo = async (button, port) => {
    await type('printer-port', String(port));
    await click(button);
    return settledStatus(`${button}-status`);
  };

  window.addEventListener('load', async () => {
    const out = {};
    try {
      await type('sign-in-email', config.email);
      await type('sign-in-password', config.password);
      await click('sign-in-submit');
      await click('pick-establishment', config.shop);
      await click('register-card', config.register);
      await element('top-bar');
      location.hash = '#/settings/printer';
      await element('printer-settings');
      out.browserNote = Boolean(byTestId('printer-browser-note'));
      await click('printer-link-network');
      await type('printer-host', ' 127.0.0.1 ');
      out.finder = await printTo('printer-finder', config.finderPort);
      out.test = await printTo('printer-test', config.testPort);
      out.stopped = await printTo('printer-test', config.stoppedPort);
    } catch (error) {
      out.failure = String(error && error.message);
    }
    report('E2E ' + JSON.stringify(out));
    // Saved, the draft no longer holds the window open.
    byTestId('printer-save')?.click();
    setTimeout(() => host.invoke('plugin:window|close', { label: 'main' }), 500);
  });
})();
