// Played in the till window of the real application: switches the WiFi tablets on before the
// page starts, signs in, opens the drawer, asks the LAN server for a pairing code, reloads the
// till once a tablet is connected and the test says so, rings up and records the sale, asks for
// its hand-over signature on the tablet, validates it once drawn and opens the signed copy once
// ready, disconnects every tablet from the display settings, pairs again, then switches the
// tablets off, each step when the test says so. Each step is reported as one
// line "E2E {json}". The test fills in the configuration below.
(() => {
  const host = window.__TARVO_HOST__;
  if (!host || host.windowLabel !== 'main') return;
  const config = __CONFIG__;
  if (localStorage.getItem('e2e.tablets') === null) {
    localStorage.setItem('caisse.customer-display', JSON.stringify({ tablets: true }));
    localStorage.setItem('caisse.customer-display.lan', JSON.stringify({ secret: config.secret, port: config.port }));
    localStorage.setItem('e2e.tablets', 'set');
  }
  const report = (step, details = {}) => console.log('E2E ' + JSON.stringify({ step, ...details }));
  const byTestId = (id) => document.querySelector(`[data-testid="${id}"]`);
  const until = (check, what, ms = 60000) => new Promise((resolve, reject) => {
    const started = Date.now();
    const tick = async () => {
      let found = null;
      try {
        found = await check();
      } catch {
        // Not there yet.
      }
      if (found) resolve(found);
      else if (Date.now() - started > ms) reject(new Error(`no ${what}`));
      else setTimeout(tick, 100);
    };
    tick();
  });
  const element = (id) => until(() => byTestId(id), id);
  const type = async (id, text) => {
    const input = await element(id);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const click = async (id, text) => {
    const target = await until(
      () => [...document.querySelectorAll(`[data-testid="${id}"]`)].find((node) => (!text || node.textContent.trim() === text) && !node.disabled),
      id,
    );
    target.click();
  };
  const status = () => host.invoke('lan_display_status');
  // A scanner's burst: every key at once from outside any field, then Enter.
  const scan = (code) => {
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    for (const key of [...code, 'Enter']) document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  };
  const shopRecord = () =>
    fetch(`${config.service}/establishments/me/customer-display`, { headers: { Authorization: `Bearer ${sessionStorage.getItem('jwt')}` } }).then((answer) => answer.json());

  const goAhead = (word) => until(async () => (await shopRecord()).welcome_line_2 === word, `the go-ahead "${word}"`);

  // After the reload the till comes back signed in, its server still running with the same key.
  const afterReload = async () => {
    await element('top-bar');
    const { clients } = await until(async () => {
      const now = await status();
      return now.running ? now : null;
    }, 'running LAN server');
    report('reloaded', { clients: clients.length });
    await element('till-scan-field');
    scan(config.barcode);
    await until(() => [...document.querySelectorAll('[data-testid="ticket-line"]')].find((line) => line.textContent.includes(config.article)), 'ticket line');
    report('scanned');
    await goAhead('sign');
    await click('pay');
    await click('tender-card');
    await click('record-sale');
    await element('sale-success');
    await click('sale-handover-offer');
    await type('signature-signer', 'Julie Bernard');
    await click('signature-on-display');
    report('signing');
    // The tablet's drawing comes back for the cashier's review.
    await element('signature-review-image');
    await click('signature-review-validate');
    await element('signed-document-bike_handover');
    report('recorded');
    // The list is read again while the copy is pending: its open button comes once it is ready.
    await click('signed-document-open');
    report('opened');
    await goAhead('disconnect');
    location.hash = '#/settings/customer-display';
    await click('lan-devices-disconnect-all');
    await click('lan-disconnect-confirm-ok');
    await until(async () => (await status()).clients.length === 0, 'no tablet left');
    report('disconnected');
    await goAhead('pair-again');
    const again = await host.invoke('lan_display_open_pairing');
    report('pairing-again', { code: again.code });
    await until(async () => (await status()).clients.length > 0, 'tablet paired again');
    report('paired-again');
    await goAhead('off');
    await click('lan-devices-switch');
    await until(async () => !(await status()).running, 'stopped LAN server');
    report('stopped');
  };

  window.addEventListener('load', async () => {
    try {
      if (sessionStorage.getItem('e2e.reloaded') !== null) return await afterReload();
      await type('sign-in-email', config.email);
      await type('sign-in-password', config.password);
      await click('sign-in-submit');
      await click('pick-establishment', 'Cycles Démo');
      await click('register-card');
      await element('top-bar');
      await click('closed-register-open');
      await type('open-session-float', '100');
      await click('open-session-confirm');
      await element('till-scan-field');
      const running = await until(async () => ((await status()).running ? status() : null), 'running LAN server');
      const pairing = await host.invoke('lan_display_open_pairing');
      report('pairing', { code: pairing.code, port: running.port });
      await until(async () => (await status()).clients.length > 0, 'paired tablet');
      report('paired');
      // The test says when the tablet showed the shop's welcome, through the shop's display record.
      await goAhead('reload');
      sessionStorage.setItem('e2e.reloaded', 'yes');
      location.reload();
    } catch (error) {
      report('failure', { failure: String(error && error.message), status: await status().catch(() => null) });
    }
  });
})();
